#pragma once

#include "KIVExport.h"

#include <concepts>
#include <iosfwd>
#include <string_view>

/// The trace stream: error reports and diagnostic text, on standard error unless the host says otherwise.
///
/// Any thread may write. Each thread's text is held until its line ends, so lines never mix. Numbers are written the
/// same in every locale; accented letters are single Windows-1252 bytes.
class KIV_EXPORT KIVZMDOutput {
public:
    /// General traces.
    static KIVZMDOutput& GetOut();
    /// Summary figures of a computation. They share the destination of GetOut.
    static KIVZMDOutput& GetStat() { return GetOut(); }
    /// Verdicts of a computation. They share the destination of GetOut.
    static KIVZMDOutput& GetStatus() { return GetOut(); }

    /// Sends the traces to the given stream, or nowhere when it is null, and returns the previous destination.
    /// The stream must live until it is replaced. An unfinished line of the calling thread goes to the previous one.
    static std::ostream* SetDestination(std::ostream* destination);

    KIVZMDOutput(const KIVZMDOutput&) = delete;
    KIVZMDOutput& operator=(const KIVZMDOutput&) = delete;

    KIVZMDOutput& operator<<(std::string_view text);
    KIVZMDOutput& operator<<(char letter) { return *this << std::string_view(&letter, 1); }
    /// Six significant digits.
    KIVZMDOutput& operator<<(double value);
    template <std::integral Integer>
    KIVZMDOutput& operator<<(Integer value) {
        return WriteInteger(static_cast<long long>(value));
    }

private:
    KIVZMDOutput() = default;
    KIVZMDOutput& WriteInteger(long long value);
};
