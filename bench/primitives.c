/* The C reference of the benchmarks: the primitives the library calls, used the plain way.
 *
 * A server on stdin and stdout, so that the runner can interleave it with the library's calls in
 * one run. Each request line is answered by one line, the seconds the work took:
 *   aes-ctr SIZE THREADS  AES-256-CTR (OpenSSL EVP, zero counter block) of SIZE bytes into a
 *                         freshly allocated buffer, split at block boundaries over THREADS threads
 *                         started for the call; the allocation is timed, the free is not
 *   aes-ctr-huge SIZE THREADS  the same, the buffer advised to use transparent huge pages
 *   blake2b SIZE          unkeyed Blake2b-256 of SIZE bytes (libsodium)
 *   sign COUNT            COUNT Ed25519 signatures of a 32-byte digest (libsodium, expanded key)
 *   drop                  frees the input (answered with 0)
 * The input of SIZE bytes is made once and kept until a request of another size. The process runs
 * on the CPUs its parent gives it; threads inherit them. */
#include <openssl/evp.h>
#include <pthread.h>
#include <sodium.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>

static const unsigned char kKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                       17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                       31, 32};

static unsigned char* input;
static size_t input_size;

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static void Die(const char* what) {
  fprintf(stderr, "primitives: %s\n", what);
  exit(1);
}

static void EnsureInput(size_t size) {
  if (input != NULL && input_size == size) return;
  free(input);
  input = malloc(size ? size : 1);
  if (input == NULL) Die("out of memory");
  for (size_t i = 0; i < size; ++i) input[i] = (unsigned char)(i * 131 + (i >> 8));
  input_size = size;
}

struct Part {
  const unsigned char* in;
  unsigned char* out;
  size_t size;
  uint64_t first_block;
};

static void* EncryptPart(void* arg) {
  const struct Part* part = arg;
  unsigned char counter[16] = {0};
  for (int i = 0; i < 8; ++i) counter[15 - i] = (unsigned char)(part->first_block >> (8 * i));
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  if (context == NULL || EVP_EncryptInit_ex(context, EVP_aes_256_ctr(), NULL, kKey, counter) != 1)
    Die("AES set-up failed");
  const size_t piece = (size_t)1 << 30;
  for (size_t offset = 0; offset < part->size; offset += piece) {
    const size_t left = part->size - offset;
    const int length = (int)(left < piece ? left : piece);
    int written = 0;
    if (EVP_EncryptUpdate(context, part->out + offset, &written, part->in + offset, length) != 1)
      Die("AES failed");
  }
  EVP_CIPHER_CTX_free(context);
  return NULL;
}

static double AesCtr(size_t size, size_t threads, int huge_pages) {
  EnsureInput(size);
  if (threads < 1) threads = 1;
  struct Part parts[256];
  pthread_t ids[256];
  if (threads > 256) threads = 256;
  const double start = Now();
  unsigned char* out = malloc(size ? size : 1);
  if (out == NULL) Die("out of memory");
  if (huge_pages && size >= ((size_t)4 << 20)) {
    const uintptr_t first = ((uintptr_t)out + 4095) & ~(uintptr_t)4095;
    const uintptr_t end = ((uintptr_t)out + size) & ~(uintptr_t)4095;
    madvise((void*)first, end - first, MADV_HUGEPAGE);
  }
  const size_t blocks = (size + 15) / 16;
  for (size_t p = 0; p < threads; ++p) {
    const size_t first = blocks * p / threads, end = blocks * (p + 1) / threads;
    const size_t begin_byte = first * 16, end_byte = end * 16 < size ? end * 16 : size;
    parts[p] = (struct Part){input + begin_byte, out + begin_byte, end_byte - begin_byte, first};
    if (p > 0 && pthread_create(&ids[p], NULL, EncryptPart, &parts[p]) != 0) Die("no thread");
  }
  EncryptPart(&parts[0]);
  for (size_t p = 1; p < threads; ++p) pthread_join(ids[p], NULL);
  const double seconds = Now() - start;
  if (size > 0) input[0] ^= out[size / 2];  /* keeps the work observable */
  free(out);
  return seconds;
}

static double Blake2b(size_t size) {
  EnsureInput(size);
  unsigned char digest[32];
  const double start = Now();
  crypto_generichash(digest, sizeof digest, input, size, NULL, 0);
  const double seconds = Now() - start;
  if (size > 0) input[0] ^= digest[0];
  return seconds;
}

static double Sign(size_t count) {
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES], secret_key[crypto_sign_SECRETKEYBYTES];
  unsigned char digest[32], signature[crypto_sign_BYTES];
  crypto_sign_seed_keypair(public_key, secret_key, kKey);
  memset(digest, 7, sizeof digest);
  const double start = Now();
  for (size_t i = 0; i < count; ++i) {
    crypto_sign_detached(signature, NULL, digest, sizeof digest, secret_key);
    digest[0] ^= signature[0];
  }
  return Now() - start;
}

int main(void) {
  if (sodium_init() < 0) Die("libsodium could not be initialised");
  char line[256];
  while (fgets(line, sizeof line, stdin) != NULL) {
    char command[32];
    unsigned long long a = 0, b = 0;
    const int fields = sscanf(line, "%31s %llu %llu", command, &a, &b);
    double seconds;
    if (fields == 1 && strcmp(command, "drop") == 0) {
      free(input);
      input = NULL;
      seconds = 0;
    } else if (fields == 3 && strcmp(command, "aes-ctr") == 0) {
      seconds = AesCtr((size_t)a, (size_t)b, 0);
    } else if (fields == 3 && strcmp(command, "aes-ctr-huge") == 0) {
      seconds = AesCtr((size_t)a, (size_t)b, 1);
    } else if (fields == 2 && strcmp(command, "blake2b") == 0) {
      seconds = Blake2b((size_t)a);
    } else if (fields == 2 && strcmp(command, "sign") == 0) {
      seconds = Sign((size_t)a);
    } else {
      Die("unknown request");
    }
    printf("%.9f\n", seconds);
    fflush(stdout);
  }
  free(input);
  return 0;
}
