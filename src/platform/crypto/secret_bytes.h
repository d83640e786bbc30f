#pragma once
// A fixed-size byte buffer for key material: wiped when it is destroyed or
// overwritten, never copied by accident (move only; Clone says so), and never
// reallocated behind the caller's back, so no stale copy is left in memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/crypto/crypto.h"

namespace quillet::crypto {

class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size);  // zero-filled
    explicit SecretBytes(ConstBytes bytes);
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes();

    SecretBytes Clone() const { return SecretBytes(bytes()); }
    // A new buffer with the first `count` bytes (all of them when shorter).
    SecretBytes First(std::size_t count) const;

    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint8_t& operator[](std::size_t i) { return data_[i]; }
    std::uint8_t operator[](std::size_t i) const { return data_[i]; }

    ConstBytes bytes() const { return {data_.get(), size_}; }
    MutableBytes writable() { return {data_.get(), size_}; }
    std::string_view view() const {
        return {reinterpret_cast<const char*>(data_.get()), size_};
    }

    void Wipe();  // zeros and releases the buffer

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
};

}  // namespace quillet::crypto
