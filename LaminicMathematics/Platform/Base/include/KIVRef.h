#pragma once

#include <concepts>
#include <utility>

/// Holds one reference on an object that has AddRef and Release, or nothing.
template <class T>
class KIVRef {
public:
    KIVRef() = default;
    /// Takes a reference of its own.
    KIVRef(T* object) : _object(object) {
        if (_object) _object->AddRef();
    }
    KIVRef(const KIVRef& other) : KIVRef(other._object) {}
    KIVRef(KIVRef&& other) noexcept : _object(other.Detach()) {}
    template <std::derived_from<T> Derived>
    KIVRef(const KIVRef<Derived>& other) : KIVRef(other.Get()) {}
    ~KIVRef() {
        if (_object) _object->Release();
    }

    KIVRef& operator=(KIVRef other) noexcept {
        std::swap(_object, other._object);
        return *this;
    }

    /// Takes over a reference that the caller holds, such as the first one of an object whose count starts at 1.
    static KIVRef Adopt(T* object) {
        KIVRef adopted;
        adopted._object = object;
        return adopted;
    }

    /// Hands the reference over to the caller.
    [[nodiscard]] T* Detach() { return std::exchange(_object, nullptr); }

    T* Get() const { return _object; }
    T* operator->() const { return _object; }
    T& operator*() const { return *_object; }
    bool IsNull() const { return !_object; }
    explicit operator bool() const { return _object; }
    bool operator==(const KIVRef&) const = default;

private:
    T* _object = nullptr;
};
