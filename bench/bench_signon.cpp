// The sign-on's password check: one press of OK with the right password, a
// stored PBKDF2-HMAC-SHA256 hash of 600,000 rounds read from the settings
// file, beside the bare OpenSSL derivation of the same length and rounds.
#include "store/projectsession.h"
#include "store/scratchsettings.h"
#include "users/passwordhash.h"
#include "users/passwordstore.h"
#include "users/signoncheck.h"

#include <openssl/evp.h>

#include <array>

#include <benchmark/benchmark.h>

namespace {

const QString Login = QStringLiteral("planner");
const QString Password = QStringLiteral("Secret1");

void BM_SignOnCheck(benchmark::State &state)
{
    ScratchSettings settings;
    PasswordStore(settings.store()).setPassword(Login, Password);
    ProjectSession session;
    bool signedOn = false;
    for (auto _ : state) {
        SignOnCheck check(settings.store(), session);
        signedOn = check.submit(Login, Password, false).result == SignOnCheck::Result::SignedOn;
    }
    if (!signedOn)
        state.SkipWithError("the sign-on refused the right password");
    state.counters["rounds"] = PasswordHash::DefaultIterations;
}

void BM_BareOpenSsl_Pbkdf2(benchmark::State &state)
{
    const QByteArray password = Password.toUtf8();
    const std::array<unsigned char, PasswordHash::SaltBytes> salt{};
    std::array<unsigned char, PasswordHash::HashBytes> key{};
    for (auto _ : state) {
        PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()), salt.data(), int(salt.size()),
                          PasswordHash::DefaultIterations, EVP_sha256(), int(key.size()), key.data());
        benchmark::DoNotOptimize(key);
    }
    state.counters["rounds"] = PasswordHash::DefaultIterations;
}

}  // namespace

BENCHMARK(BM_SignOnCheck)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareOpenSsl_Pbkdf2)->Unit(benchmark::kMillisecond)->Iterations(5);
