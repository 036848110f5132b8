/*
 * Builds an EC key and a certificate signed with it, so that a test HTTPS server can be verified
 * by a client that takes the written PEM file as its CA bundle. Each OpenSSL step goes through
 * check(), which turns a failure into an exception naming the step.
 */
#include "SelfSignedCertificate.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

void check(bool ok, const char* step)
{
    if (!ok)
        throw std::runtime_error(std::string("creating the test certificate failed at ") + step);
}

void addExtension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are the same certificate, as it signs itself.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr, value);
    const int added = X509_add_ext(certificate, extension, -1);
    // X509_add_ext stores a copy, so the extension is freed here, before the check that may throw.
    X509_EXTENSION_free(extension);
    check(added == 1, "X509_add_ext");
}

} // namespace

SelfSignedCertificate::SelfSignedCertificate()
    : m_key(EVP_EC_gen("P-256"))
    , m_certificate(X509_new())
{
    check(m_key && m_certificate, "key generation");
    X509* cert = m_certificate.get();
    // The field counts from zero: 2 means X.509 version 3, which extensions require.
    check(X509_set_version(cert, 2) == 1, "version");
    check(ASN1_INTEGER_set(X509_get_serialNumber(cert), 1) == 1, "serial");
    // Starts a minute in the past, so a small clock difference does not make it not yet valid.
    check(X509_gmtime_adj(X509_getm_notBefore(cert), -60) != nullptr, "notBefore");
    check(X509_gmtime_adj(X509_getm_notAfter(cert), 3600) != nullptr, "notAfter");
    check(X509_set_pubkey(cert, m_key.get()) == 1, "public key");
    X509_NAME* name = X509_get_subject_name(cert);
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                     -1, 0)
              == 1,
          "subject");
    check(X509_set_issuer_name(cert, name) == 1, "issuer");
    addExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    // Comes last because the signature covers the fields set above.
    check(X509_sign(cert, m_key.get(), EVP_sha256()) > 0, "signature");
}

void SelfSignedCertificate::writePem(const std::filesystem::path& file) const
{
    std::FILE* out = std::fopen(file.c_str(), "w");
    check(out != nullptr, "opening the PEM file");
    const int written = PEM_write_X509(out, m_certificate.get());
    // Closing flushes the buffer and can fail by itself, so its result counts too; the file is
    // closed before either check throws.
    const int closed = std::fclose(out);
    check(written == 1 && closed == 0, "writing the PEM file");
}
