/*
 * Provides the key derivation and cipher pieces for encrypted zip entries using OpenSSL's
 * low-level SHA-1 and AES functions. HmacSha1 absorbs the key once, and both pbkdf2Sha1 and
 * hmacSha1 start every message from copies of its prepared states. aesCtr runs AES in counter
 * mode, so the same call both encrypts and decrypts. Buffers and contexts that held key material
 * are wiped with OPENSSL_cleanse before returning.
 */
#include "platform/zip/ZipAes.h"

// The block functions are marked deprecated in favour of the provider interfaces, which cost far more to start
// for the few kilobytes of a grade file; they are part of the library's stable interface.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/aes.h>
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstring>

namespace kv::zipaes {

namespace {

// HMAC-SHA1 with its key applied once: every message starts from copies of the two padded-key states.
class HmacSha1
{
public:
    explicit HmacSha1(QByteArrayView key)
    {
        unsigned char block[SHA_CBLOCK] = {};
        // As HMAC defines, a key longer than one SHA-1 block is hashed to 20 bytes first. A
        // shorter key is zero-padded to the block length, and an empty key leaves the block all
        // zero.
        if (key.size() > SHA_CBLOCK)
            SHA1(reinterpret_cast<const unsigned char *>(key.data()), size_t(key.size()), block);
        else if (!key.isEmpty())
            std::memcpy(block, key.data(), size_t(key.size()));
        unsigned char pad[SHA_CBLOCK];
        for (int i = 0; i < SHA_CBLOCK; ++i)
            pad[i] = block[i] ^ 0x36;
        SHA1_Init(&m_inner);
        SHA1_Update(&m_inner, pad, sizeof pad);
        for (int i = 0; i < SHA_CBLOCK; ++i)
            pad[i] = block[i] ^ 0x5c;
        SHA1_Init(&m_outer);
        SHA1_Update(&m_outer, pad, sizeof pad);
        OPENSSL_cleanse(block, sizeof block);
        OPENSSL_cleanse(pad, sizeof pad);
    }
    ~HmacSha1()
    {
        OPENSSL_cleanse(&m_inner, sizeof m_inner);
        OPENSSL_cleanse(&m_outer, sizeof m_outer);
    }
    HmacSha1(const HmacSha1 &) = delete;
    HmacSha1 &operator=(const HmacSha1 &) = delete;

    // The message is first and then second, so a PBKDF2 block index can follow the salt without a
    // copy. out may be the same buffer as first, because first is fully hashed before out is
    // written.
    void mac(const void *first, size_t firstLength, const void *second, size_t secondLength,
             unsigned char out[SHA_DIGEST_LENGTH]) const
    {
        SHA_CTX c = m_inner;
        SHA1_Update(&c, first, firstLength);
        if (secondLength)
            SHA1_Update(&c, second, secondLength);
        unsigned char inner[SHA_DIGEST_LENGTH];
        SHA1_Final(inner, &c);
        c = m_outer;
        SHA1_Update(&c, inner, sizeof inner);
        SHA1_Final(out, &c);
        OPENSSL_cleanse(&c, sizeof c);
    }

private:
    SHA_CTX m_inner;
    SHA_CTX m_outer;
};

} // namespace

QByteArray pbkdf2Sha1(QByteArrayView password, QByteArrayView salt, int iterations, int length)
{
    if (length < 1 || iterations < 1)
        return {};
    const HmacSha1 hmac(password);
    QByteArray out(length, Qt::Uninitialized);
    unsigned char u[SHA_DIGEST_LENGTH];
    unsigned char t[SHA_DIGEST_LENGTH];
    // Blocks are numbered from 1 and the index is written big-endian, as PBKDF2 requires. Example:
    // length 66 takes four blocks of 20, 20, 20 and 6 bytes.
    for (int block = 1, done = 0; done < length; ++block) {
        const unsigned char index[4] = {static_cast<unsigned char>(block >> 24),
                                        static_cast<unsigned char>(block >> 16), static_cast<unsigned char>(block >> 8),
                                        static_cast<unsigned char>(block)};
        hmac.mac(salt.data(), size_t(salt.size()), index, sizeof index, u);
        std::memcpy(t, u, sizeof t);
        for (int round = 1; round < iterations; ++round) {
            // Each round's MAC replaces u in place and is folded into t, so t is the XOR of all
            // rounds.
            hmac.mac(u, sizeof u, nullptr, 0, u);
            for (int i = 0; i < SHA_DIGEST_LENGTH; ++i)
                t[i] ^= u[i];
        }
        const int take = qMin(length - done, SHA_DIGEST_LENGTH);
        std::memcpy(out.data() + done, t, size_t(take));
        done += take;
    }
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
    return out;
}

QByteArray hmacSha1(QByteArrayView key, QByteArrayView data)
{
    QByteArray out(SHA_DIGEST_LENGTH, Qt::Uninitialized);
    HmacSha1(key).mac(data.data(), size_t(data.size()), nullptr, 0, reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

bool aesCtr(QByteArrayView key, QByteArrayView in, QByteArray &out)
{
    // Only the three AES key lengths are accepted: 16, 24 or 32 bytes.
    if (key.size() != 16 && key.size() != 24 && key.size() != 32)
        return false;
    AES_KEY aes;
    if (AES_set_encrypt_key(reinterpret_cast<const unsigned char *>(key.data()), int(key.size() * 8), &aes) != 0)
        return false;
    out.resize(in.size());
    const auto *src = reinterpret_cast<const unsigned char *>(in.data());
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    // The counter is 1 for the first block and is written little-endian into the first eight
    // bytes, while the last eight stay zero. Example: a 40-byte input uses counters 1, 2 and 3,
    // and the third block uses only 8 key-stream bytes.
    unsigned char counter[AES_BLOCK_SIZE] = {};
    unsigned char stream[AES_BLOCK_SIZE];
    quint64 n = 0;
    for (qsizetype at = 0; at < in.size(); at += AES_BLOCK_SIZE) {
        ++n;
        for (int i = 0; i < 8; ++i)
            counter[i] = static_cast<unsigned char>(n >> (8 * i));
        AES_encrypt(counter, stream, &aes);
        const qsizetype take = qMin<qsizetype>(AES_BLOCK_SIZE, in.size() - at);
        for (qsizetype i = 0; i < take; ++i)
            dst[at + i] = src[at + i] ^ stream[i];
    }
    OPENSSL_cleanse(&aes, sizeof aes);
    OPENSSL_cleanse(stream, sizeof stream);
    return true;
}

} // namespace kv::zipaes
