/*
 * Collects each thread's text until a line ends, then writes the whole lines to one shared stream
 * under a lock. Numbers are first turned into characters and then take the same path. When a
 * thread ends, its unfinished line is flushed, and later text from it goes straight to the stream.
 */
#include "KIVZMDOutput.h"

#include <atomic>
#include <charconv>
#include <iostream>
#include <mutex>
#include <string>

namespace {

constinit std::mutex destinationLock;
// Atomic because operator<< tests it without taking the lock.
constinit std::atomic<std::ostream*> currentDestination = &std::cerr;

void Emit(std::string_view text) {
    if (text.empty()) return;
    const std::lock_guard lock(destinationLock);
    if (std::ostream* destination = currentDestination) *destination << text << std::flush;
}

// A static object's destructor may trace after the thread's own objects are gone.
constinit thread_local bool threadIsEnding = false;

/// What one thread has written since its last line end.
class PendingText {
public:
    ~PendingText() {
        Flush();
        // From here on this thread must not touch pendingText; the plain bool can still be read.
        threadIsEnding = true;
    }

    void Append(std::string_view text) {
        // For "ab\ncd", the held text and "ab\n" go out at once, while "cd" waits.
        const std::size_t lastLineEnd = text.rfind('\n');
        if (lastLineEnd != std::string_view::npos) {
            _text += text.substr(0, lastLineEnd + 1);
            text.remove_prefix(lastLineEnd + 1);
            Flush();
        }
        _text += text;
    }

    void Flush() {
        Emit(_text);
        _text.clear();
    }

private:
    std::string _text;
};

thread_local PendingText pendingText;

template <class... NumberAndFormat>
KIVZMDOutput& WriteNumber(KIVZMDOutput& out, NumberAndFormat... arguments) {
    // Room for the longest results: 20 characters for a long long, 13 for a double such as
    // -1.23457e+100.
    char digits[32];
    return out << std::string_view(digits, std::to_chars(std::begin(digits), std::end(digits), arguments...).ptr);
}

} // namespace

KIVZMDOutput& KIVZMDOutput::GetOut() {
    static KIVZMDOutput out;
    return out;
}

std::ostream* KIVZMDOutput::SetDestination(std::ostream* destination) {
    // Must come before the lock: Flush calls Emit, which takes the same mutex.
    if (!threadIsEnding) pendingText.Flush();
    const std::lock_guard lock(destinationLock);
    // Under the lock no other thread is midway through writing to the old stream.
    return currentDestination.exchange(destination);
}

KIVZMDOutput& KIVZMDOutput::operator<<(std::string_view text) {
    if (threadIsEnding)
        Emit(text);
    else if (currentDestination)
        pendingText.Append(text);
    return *this;
}

KIVZMDOutput& KIVZMDOutput::operator<<(double value) {
    return WriteNumber(*this, value, std::chars_format::general, 6);
}

KIVZMDOutput& KIVZMDOutput::WriteInteger(long long value) {
    return WriteNumber(*this, value);
}
