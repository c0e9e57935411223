#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <memory>

// Heap bytes that are wiped (OPENSSL_cleanse) when the buffer is destroyed.
// Move-only: secrets are never copied by accident.
class SecureBuffer
{
public:
    SecureBuffer() = default;
    explicit SecureBuffer(std::size_t size);
    SecureBuffer(const void *data, std::size_t size);
    ~SecureBuffer();

    SecureBuffer(SecureBuffer &&other) noexcept;
    SecureBuffer &operator=(SecureBuffer &&other) noexcept;
    SecureBuffer(const SecureBuffer &) = delete;
    SecureBuffer &operator=(const SecureBuffer &) = delete;

    std::uint8_t *data() noexcept { return _data.get(); }
    const std::uint8_t *data() const noexcept { return _data.get(); }
    std::size_t size() const noexcept { return _size; }
    bool empty() const noexcept { return _size == 0; }
    QByteArrayView view() const noexcept { return {_data.get(), static_cast<qsizetype>(_size)}; }

private:
    void wipe() noexcept;

    std::unique_ptr<std::uint8_t[]> _data;
    std::size_t _size = 0;
};

// The 32-byte vault key. Shared, never copied: the main screen and the screens it
// hands the key to hold the same buffer, which is wiped when the last holder goes.
using VaultKey = std::shared_ptr<const SecureBuffer>;
