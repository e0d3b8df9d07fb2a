/*
 * Writes a report as one trace line: place, severity, message. The null-pointer variants supply a
 * fixed text and go through the same function.
 */
#include "KIVMathReport.h"

#include "KIVZMDOutput.h"

int KIVMathErrorMessg(std::string_view message, int code, const char* file, int line) {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    out << file << ':' << line;
    if (code == 0)
        out << ": warning: ";
    else
        out << ": error " << code << ": ";
    out << message << '\n';
    // Returned unchanged, so a caller can report and return in one statement.
    return code;
}

int KIVMathErrorPtrNULL(const char* file, int line, int code) {
    return KIVMathErrorMessg("null or incoherent input", code, file, line);
}

void KIVMathWarningPtrNULL(const char* file, int line) {
    KIVMathErrorMessg("null pointer", 0, file, line);
}
