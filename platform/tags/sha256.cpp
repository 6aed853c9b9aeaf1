/*
 * Hashes a byte string in one pass through OpenSSL and spells the digest in hexadecimal. A failing
 * step throws ServiceError, so a caller never gets a partial digest.
 */
#include "platform/tags/sha256.h"

#include <openssl/evp.h>

#include <memory>

#include "platform/errors.h"

namespace sorrelin::platform {

std::string sha256Hex(std::string_view bytes) {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The null check comes first, so a failed allocation never reaches the calls after it.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        throw ServiceError("OpenSSL's libcrypto could not compute a SHA-256 digest.");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        // The high four bits go first: 0xAF becomes "af".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}

}  // namespace sorrelin::platform
