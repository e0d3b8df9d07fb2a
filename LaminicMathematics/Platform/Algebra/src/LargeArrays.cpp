#include "LargeArrays.h"

#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace kiv {
namespace {

void PreferHugePages([[maybe_unused]] void* first, [[maybe_unused]] std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    // Only advice: a refusal changes nothing but the speed.
    if (std::align(kHugePage, kHugePage, first, bytes)) madvise(first, bytes - bytes % kHugePage, MADV_HUGEPAGE);
#endif
}

} // namespace

std::unique_ptr<double[]> UninitialisedArray(std::size_t count) {
    auto values = std::make_unique_for_overwrite<double[]>(count);
    PreferHugePages(values.get(), count * sizeof(double));
    return values;
}

std::vector<double> FilledArray(std::size_t count, double value) {
    std::vector<double> values;
    if (count > values.max_size()) throw std::bad_alloc(); // what callers catch, unlike the vector's length_error
    values.reserve(count);
    PreferHugePages(values.data(), count * sizeof(double));
    values.assign(count, value);
    return values;
}

} // namespace kiv
