/*
 * Writes and reads nested Marsh functions as one flat stream, and destroys them, with explicit
 * stacks in place of recursion. A radial-basis record is its tag, version and setup, then the
 * whole record of its pre-function if it has one, then its rest; a sum is its tag, version and
 * term count, then its terms. The writer's push order and the reader's loop both depend on this
 * layout, so they must change together. IsRecordable applies the same depth limit as the reader
 * and is meant to be asked before writing.
 */
#include "MarshRecords.h"

#include "KIVMathMarshFunctionImp.h"
#include "KIVMathMarshFunctionMultiResImp.h"

#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace kiv {

namespace {

void WriteFunctionTag(KIVMathStream& stream, MarshFunctionTag tag) {
    stream.WriteShort(static_cast<short>(tag));
    // ReadMarshFunction accepts a record only if this number equals what the same call returns at
    // reading time.
    stream.WriteShort(KIVZMDStreamVersionOfNZMDSaved());
}

/// A function whose record is being read, and holds the one that is read now.
struct OpenRecord {
    std::optional<KIVMathMarshFunctionImp::Setup> setup; ///< of a radial-basis function, whose pre-function is read
    std::vector<KIVRef<KIVMathMarshFunction>> terms;     ///< of a sum, those read so far
    // At least 1 while a sum is open, since a sum without terms is built at once.
    int termsLeft = 0;
};

} // namespace

bool IsRecordable(const KIVMathMarshFunction& function, short version) {
    // The outermost function has depth 1, so a chain of 1000 passes and one of 1001 does not.
    std::vector<std::pair<const KIVMathMarshFunction*, int>> pending{{&function, 1}};
    while (!pending.empty()) {
        const auto [next, depth] = pending.back();
        pending.pop_back();
        if (depth > kMaxRecordDepth) return false;
        if (const auto* single = dynamic_cast<const KIVMathMarshFunctionImp*>(next)) {
            if (!single->HasRecordableParts(version)) return false;
            if (const KIVMathMarshFunction* preFunction = single->GetSetup().preFunction.Get())
                pending.emplace_back(preFunction, depth + 1);
        } else if (const auto* sum = dynamic_cast<const KIVMathMarshFunctionMultiResImp*>(next)) {
            for (const KIVRef<KIVMathMarshFunction>& term : sum->GetTerms())
                pending.emplace_back(term.Get(), depth + 1);
        } else if (!next->IsStreamable(version)) {
            // A function of another class answers for itself; whatever it holds is not counted in
            // the depth.
            return false;
        }
    }
    return true;
}

int WriteMarshFunction(KIVMathStream& stream, const KIVMathMarshFunction& function) {
    // A radial-basis function comes back, as its `rest`, once its pre-function is written.
    struct Pending {
        const KIVMathMarshFunction* function;
        bool rest;
    };
    std::vector<Pending> pending{{&function, false}};
    while (!pending.empty()) {
        const auto [next, rest] = pending.back();
        pending.pop_back();
        if (const auto* single = dynamic_cast<const KIVMathMarshFunctionImp*>(next)) {
            if (rest) {
                single->WriteRest(stream);
                continue;
            }
            WriteFunctionTag(stream, MarshFunctionTag::kRadialBasis);
            single->WriteSetup(stream);
            // The stack is last in, first out: the rest goes in before the pre-function, so
            // everything nested in the pre-function is written before the rest comes up again.
            pending.push_back({single, true});
            if (const KIVMathMarshFunction* preFunction = single->GetSetup().preFunction.Get())
                pending.push_back({preFunction, false});
        } else if (const auto* sum = dynamic_cast<const KIVMathMarshFunctionMultiResImp*>(next)) {
            WriteFunctionTag(stream, MarshFunctionTag::kSum);
            const auto terms = sum->GetTerms();
            stream.WriteLong(static_cast<int>(terms.size()));
            // Pushed in reverse so that the first term is popped, and written, first.
            for (auto term = terms.rbegin(); term != terms.rend(); ++term) pending.push_back({term->Get(), false});
        } else if (const int code = next->Stream(stream)) {
            return code;
        }
    }
    return 0;
}

KIVRef<KIVMathMarshFunction> ReadMarshFunction(KIVMathStream& stream) {
    std::vector<OpenRecord> open;
    for (;;) {
        // Starts the record of a function. One that holds others is left open, and the first of those read next.
        KIVRef<KIVMathMarshFunction> read;
        short tag = 0, version = 0;
        stream.ReadShort(tag);
        stream.ReadShort(version);
        // The count of open records is the number of functions around this one: the 1000th in a
        // chain finds 999 open and is still read, which matches IsRecordable.
        const bool isKnown = version == KIVZMDStreamVersionOfNZMDSaved() && std::ssize(open) < kMaxRecordDepth;
        if (isKnown && tag == static_cast<short>(MarshFunctionTag::kRadialBasis)) {
            KIVMathMarshFunctionImp::Setup setup;
            // True means that a pre-function's record comes next. Otherwise the rest follows
            // directly; after a failed read the result is dropped by the test of the stream below.
            if (KIVMathMarshFunctionImp::ReadSetup(stream, setup) && !stream.IsFailed()) {
                open.push_back({std::move(setup), {}, 0});
                continue;
            }
            read = KIVMathMarshFunctionImp::ReadRest(stream, std::move(setup));
        } else if (isKnown && tag == static_cast<short>(MarshFunctionTag::kSum)) {
            // Every term starts with a short tag, which gives the least size of an item.
            const int count = ReadItemCount(stream, sizeof(short));
            if (count > 0) {
                open.push_back({{}, {}, count});
                continue;
            }
            read = new KIVMathMarshFunctionMultiResImp({});
        } else {
            stream.SetFailed();
        }

        // Ends the records that this one completes.
        while (!stream.IsFailed() && !open.empty()) {
            OpenRecord& holder = open.back();
            if (holder.setup) {
                holder.setup->preFunction = std::move(read);
                read = KIVMathMarshFunctionImp::ReadRest(stream, std::move(*holder.setup));
            } else {
                holder.terms.push_back(std::exchange(read, {}));
                if (--holder.termsLeft > 0) break;
                read = new KIVMathMarshFunctionMultiResImp(std::move(holder.terms));
            }
            // Only now, because `holder` refers to this entry.
            open.pop_back();
        }
        if (stream.IsFailed()) return {};
        if (open.empty()) return read;
    }
}

void ReleaseNested(KIVRef<KIVMathMarshFunction> function) {
    // Set while an outer call on this thread is emptying its queue, to which it then points.
    thread_local std::vector<KIVRef<KIVMathMarshFunction>>* waiting = nullptr;
    if (!function) return;
    if (waiting) {
        try {
            waiting->push_back(std::move(function));
        } catch (const std::bad_alloc&) {
            // Released here, one level deeper.
        }
        return;
    }
    std::vector<KIVRef<KIVMathMarshFunction>> queue;
    waiting = &queue;
    // `waiting` must be set before this release, since the destruction it may start is what calls
    // back here with nested functions.
    function = {};
    while (!queue.empty()) {
        // Taken off the queue before it is released, because the release may push more entries and
        // move the vector's storage.
        KIVRef<KIVMathMarshFunction> next = std::move(queue.back());
        queue.pop_back();
        next = {};
    }
    // The queue is about to go out of scope, so a pointer left here would dangle.
    waiting = nullptr;
}

int ReadItemCount(KIVMathStream& stream, std::size_t itemBytes) {
    int count = 0;
    stream.ReadLong(count);
    // The sign is tested first, as the product is computed in std::size_t, where a negative count
    // would turn into a huge one.
    if (count >= 0 && count * itemBytes <= stream.GetRemainingBytes()) return count;
    stream.SetFailed();
    return 0;
}

bool ReadFlag(KIVMathStream& stream) {
    unsigned char flag = 0;
    stream.ReadBoolean(flag);
    return flag != 0;
}

void WriteOrders(KIVMathStream& stream, const KIVMarshOrders& orders) {
    for (int axis = 0; axis < 3; ++axis) stream.WriteLong(orders[axis]);
}

KIVMarshOrders ReadOrders(KIVMathStream& stream) {
    KIVMarshOrders orders;
    for (int axis = 0; axis < 3; ++axis) stream.ReadLong(orders[axis]);
    // Out-of-range orders fail the stream and come back as all zeros, never as read.
    if (orders.IsWithin(KIVMathMarshPinpointConstraint::kMaxOrder)) return orders;
    stream.SetFailed();
    return {};
}

} // namespace kiv
