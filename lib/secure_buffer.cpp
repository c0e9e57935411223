/*
 * Owns a heap byte array whose contents are overwritten with OPENSSL_cleanse before it is released
 * or replaced by a move. A moved-from buffer holds no pointer and size zero, so its own later wipe
 * does nothing.
 */
#include "secure_buffer.h"

#include <openssl/crypto.h>

#include <cstring>

SecureBuffer::SecureBuffer(std::size_t size)
    : _data(size ? std::make_unique<std::uint8_t[]>(size) : nullptr)
    , _size(size)
{}

SecureBuffer::SecureBuffer(const void *data, std::size_t size)
    : SecureBuffer(size)
{
    if (size)
        std::memcpy(_data.get(), data, size);
}

SecureBuffer::~SecureBuffer()
{
    wipe();
}

SecureBuffer::SecureBuffer(SecureBuffer &&other) noexcept
    : _data(std::move(other._data))
    , _size(other._size)
{
    other._size = 0;
}

SecureBuffer &SecureBuffer::operator=(SecureBuffer &&other) noexcept
{
    if (this != &other) {
        wipe();
        _data = std::move(other._data);
        _size = other._size;
        other._size = 0;
    }
    return *this;
}

void SecureBuffer::wipe() noexcept
{
    if (_data)
        OPENSSL_cleanse(_data.get(), _size);
}
