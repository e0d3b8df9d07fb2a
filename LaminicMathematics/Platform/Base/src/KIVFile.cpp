/*
 * Writes whole files through POSIX descriptors: open, write until nothing is left, close. Results
 * are status codes, and descriptors are shifted by one so that 0 can mean none.
 */
#include "KIVFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kFailed = -1;

// Descriptors are the system's plus one, since 0 is a valid one there.
constexpr int kDescriptorShift = 1;

KIVUnicodeString WithoutTrailingSlashes(std::string_view path) {
    // For a path of slashes only, find_last_not_of gives npos and npos + 1 wraps to 0, so "/"
    // becomes empty and KIVMakePath("/", "a") still gives "/a".
    return KIVUnicodeString(path.substr(0, path.find_last_not_of('/') + 1));
}

} // namespace

int KIVFOpen(const KIVUnicodeString& path, std::string_view mode, int* descriptor) {
    *descriptor = 0;
    if (mode != "w") return kFailed;
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file < 0) return kFailed;
    *descriptor = file + kDescriptorShift;
    return 0;
}

int KIVFWrite(int descriptor, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        // A write may take fewer bytes than asked: if 4 of 10 are written, the loop goes on with
        // the last 6. An interrupted call is simply repeated.
        const ssize_t written = write(descriptor - kDescriptorShift, bytes.data(), bytes.size());
        if (written > 0)
            bytes = bytes.subspan(written);
        else if (written == 0 || errno != EINTR)
            return kFailed;
    }
    return 0;
}

int KIVFClose(int descriptor) {
    return close(descriptor - kDescriptorShift) == 0 ? 0 : kFailed;
}

KIVUnicodeString KIVMakePath(std::string_view directory, std::string_view name) {
    return WithoutTrailingSlashes(directory).append("/").append(name);
}

int kiv::WriteFile(const KIVUnicodeString& path, std::span<const std::byte> bytes) {
    int descriptor = 0;
    if (KIVFOpen(path, "w", &descriptor) != 0) return kFailed;
    const int written = KIVFWrite(descriptor, bytes);
    // Closes even after a failed write, so the descriptor is not leaked; a failed close also turns
    // a good write into a failure.
    return KIVFClose(descriptor) == 0 ? written : kFailed;
}

bool kiv::IsOwnDirectory(std::string_view path) {
    // With a trailing slash, lstat would follow a link.
    struct stat status {};
    return lstat(WithoutTrailingSlashes(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == geteuid();
}
