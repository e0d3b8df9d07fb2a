/*
 * Redirects the library's trace output into a string stream and puts the previous destination back
 * on destruction, so nested captures must end in reverse order.
 */
#pragma once

#include "KIVZMDOutput.h"

#include <sstream>
#include <string>
#include <string_view>

namespace support {

/// Collects the library's traces during its lifetime.
class TraceCapture {
public:
    TraceCapture() : _previous(KIVZMDOutput::SetDestination(&_text)) {}
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;
    ~TraceCapture() { KIVZMDOutput::SetDestination(_previous); }

    std::string Text() {
        KIVZMDOutput::SetDestination(&_text); // flushes an unfinished line
        return _text.str();
    }

    bool Contains(std::string_view text) { return Text().find(text) != std::string::npos; }

private:
    // Must stay declared before _previous, whose initializer already hands this stream to the
    // library.
    std::ostringstream _text;
    std::ostream* _previous;
};

} // namespace support
