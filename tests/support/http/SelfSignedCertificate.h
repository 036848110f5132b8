#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>

// A throwaway self-signed certificate for 127.0.0.1 and localhost with its
// EC key, valid for an hour. Owns both.
class SelfSignedCertificate {
public:
    SelfSignedCertificate();

    X509* certificate() const { return m_certificate.get(); } // still owned
    EVP_PKEY* key() const { return m_key.get(); }             // still owned

    // Writes the certificate as PEM into `file`, for use as a CA bundle.
    void writePem(const std::filesystem::path& file) const;

private:
    struct KeyDeleter {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };
    struct CertificateDeleter {
        void operator()(X509* certificate) const { X509_free(certificate); }
    };
    std::unique_ptr<EVP_PKEY, KeyDeleter> m_key;
    std::unique_ptr<X509, CertificateDeleter> m_certificate;
};
