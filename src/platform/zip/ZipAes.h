#pragma once
// The key derivation, authentication and encryption of the zip format's AES extension (PBKDF2 with HMAC-SHA1,
// HMAC-SHA1 over the encrypted data, AES in counter mode with a little-endian block counter from 1).
//
// Built on the crypto library's SHA-1 and AES block functions rather than its high-level interfaces: those
// first load providers and configuration and copy a context per HMAC round, which made the key derivation
// alone several milliseconds, most of the time it takes to open an encrypted class.
#include <QByteArray>
#include <QByteArrayView>

namespace kv::zipaes {

// PBKDF2-HMAC-SHA1 (RFC 8018) of `length` bytes; empty for a length below 1 or iterations below 1.
QByteArray pbkdf2Sha1(QByteArrayView password, QByteArrayView salt, int iterations, int length);

// HMAC-SHA1 (RFC 2104): 20 bytes.
QByteArray hmacSha1(QByteArrayView key, QByteArrayView data);

// AES-128/192/256 (by the key's length of 16, 24 or 32 bytes) in the extension's counter mode; encrypting and
// decrypting are the same. False for any other key length.
bool aesCtr(QByteArrayView key, QByteArrayView in, QByteArray &out);

} // namespace kv::zipaes
