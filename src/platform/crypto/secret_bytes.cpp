/*
 * Owns key bytes in a single heap buffer and zeroes them before the memory is freed. Destruction
 * and move assignment both go through Wipe, and an empty buffer is a null pointer with size 0.
 */
#include "platform/crypto/secret_bytes.h"

#include <algorithm>
#include <utility>

namespace quillet::crypto {

SecretBytes::SecretBytes(std::size_t size)
    : data_(size == 0 ? nullptr : new std::uint8_t[size]()), size_(size) {}

SecretBytes::SecretBytes(ConstBytes bytes) : SecretBytes(bytes.size()) {
    std::copy(bytes.begin(), bytes.end(), data_.get());
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        // The old bytes must be zeroed first, since assigning the pointer would free them as they
        // are.
        Wipe();
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SecretBytes::~SecretBytes() { Wipe(); }

SecretBytes SecretBytes::First(std::size_t count) const {
    return SecretBytes(bytes().first(std::min(count, size_)));
}

void SecretBytes::Wipe() {
    if (data_) SecureWipe(data_.get(), size_);
    data_.reset();
    size_ = 0;
}

}  // namespace quillet::crypto
