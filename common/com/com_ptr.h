// ComPtr<T> owns one reference to an interface.
#pragma once

#include "common/com/iunknown.h"

#include <utility>

namespace ostrel {

template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a new reference to object.
    explicit ComPtr(T* object) : ptr_(object) {
        if (ptr_) {
            ptr_->AddRef();
        }
    }
    ComPtr(const ComPtr& other) : ComPtr(other.ptr_) {}
    ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    ~ComPtr() { Reset(); }

    ComPtr& operator=(const ComPtr& other) {
        ComPtr(other).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        ComPtr(std::move(other)).Swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    // Adopts a reference the caller already holds.
    static ComPtr Attach(T* object) {
        ComPtr result;
        result.ptr_ = object;
        return result;
    }
    T* Detach() { return std::exchange(ptr_, nullptr); }

    void Reset() {
        if (T* old = std::exchange(ptr_, nullptr)) {
            old->Release();
        }
    }
    void Swap(ComPtr& other) noexcept { std::swap(ptr_, other.ptr_); }

    T* Get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

    // For out parameters: releases the current reference and hands out the
    // slot, which the callee fills with a fresh reference.
    T** Out() {
        Reset();
        return &ptr_;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }

    // Asks the object for another interface; empty when not supported.
    template <class U> ComPtr<U> As() const {
        ComPtr<U> result;
        if (ptr_) {
            ptr_->QueryInterface(U::IID, result.OutVoid());
        }
        return result;
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.ptr_ == b.ptr_; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.ptr_ == nullptr; }

private:
    T* ptr_ = nullptr;
};

} // namespace ostrel
