#include "platform/net/UpdateSignature.h"

#include <openssl/evp.h>

#include <memory>

namespace kv {

namespace {

QByteArray decodeExact(const QByteArray &base64, qsizetype size)
{
    // Base64 tools wrap their lines ("openssl base64" after 64 characters): line breaks and blanks anywhere are
    // no part of the text.
    QByteArray text;
    text.reserve(base64.size());
    for (const char c : base64)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            text += c;
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != size)
        return QByteArray();
    return decoded.decoded;
}

} // namespace

QByteArray UpdateSignature::decodeKey(const QByteArray &base64)
{
    return decodeExact(base64, 32);
}

QByteArray UpdateSignature::decodeSignature(const QByteArray &base64)
{
    return decodeExact(base64, 64);
}

bool UpdateSignature::verify(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey)
{
    if (signature.size() != 64 || publicKey.size() != 32)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()), 32),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()), 64,
                            reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size())) == 1;
}

} // namespace kv
