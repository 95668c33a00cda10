/* A fault injector for thread starts, loaded with LD_PRELOAD: pthread_create fails with EAGAIN
 * as it does when the system has no room for another thread. QUAVIO_FAIL_THREAD=K fails the
 * K-th call of the process and every later one (1-based); K:C fails C calls from the K-th. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdlib.h>

typedef int (*create_fn)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

static atomic_long g_calls;

/* The calls to fail, from first on: count of them, or -1 for all. first 0: none. */
static void Plan(long* first, long* count) {
    const char* text = getenv("QUAVIO_FAIL_THREAD");
    char* end = NULL;
    *first = 0;
    *count = -1;
    if (!text || !*text)
        return;
    const long k = strtol(text, &end, 10);
    if (end == text || k < 1)
        return;
    if (*end == ':') {
        const char* c = end + 1;
        const long n = strtol(c, &end, 10);
        if (end == c || n < 0)
            return;
        *count = n;
    }
    *first = k;
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                   void* arg) {
    static create_fn real;
    if (!real)
        real = (create_fn)dlsym(RTLD_NEXT, "pthread_create");
    long first, count;
    Plan(&first, &count);
    const long call = atomic_fetch_add(&g_calls, 1) + 1;
    if (first > 0 && call >= first && (count < 0 || call < first + count))
        return EAGAIN;
    return real ? real(thread, attr, start, arg) : EAGAIN;
}
