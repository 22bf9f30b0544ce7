/* Preloaded after libfaketime by tools/faketime.sh, into 64-bit and 32-bit
 * programs alike (one build for each, found through $LIB). Built without the
 * C library's start files: it only needs symbols that libfaketime and the C
 * library provide at load time. */

int unsetenv(const char* name);

/* libfaketime shares a semaphore with the programs a program starts (named in
 * FAKETIME_SHARED), and waits on it when each one starts (and around stat
 * calls, when file times are faked).
 * Its layout differs between 32-bit and 64-bit processes, and Wine mixes both
 * (a 32-bit program, the 64-bit wineserver), so a shared one loses wake-ups
 * and hangs them. Each process gets its own instead: nothing here needs a
 * shared one, as the clock is an offset from the real time. Initializers run
 * in reverse load order, so this runs before libfaketime's. */
__attribute__((constructor)) static void ownSemaphore(void) {
    unsetenv("FAKETIME_SHARED");
}

#if defined(__i386__)
/* 32-bit programs built with a 64-bit time_t (Debian's 32-bit Wine) read the
 * clock through glibc's 64-bit-time entry points, which libfaketime 0.9.10
 * does not replace, so their time would stay real. These forward the three of
 * them to the 32-bit calls that libfaketime does replace. */

typedef long long time64;
struct timespec32 {
    long tv_sec;
    long tv_nsec;
};
struct timespec64 {
    time64 tv_sec;
    long tv_nsec;
    long padding;
};
struct timeval32 {
    long tv_sec;
    long tv_usec;
};
struct timeval64 {
    time64 tv_sec;
    long long tv_usec;
};

int clock_gettime(int clock, struct timespec32* now);
int gettimeofday(struct timeval32* now, void* zone);
long time(long* now);

int __clock_gettime64(int clock, struct timespec64* now) {
    struct timespec32 now32;
    int result = clock_gettime(clock, &now32);
    if (result == 0) {
        now->tv_sec = now32.tv_sec;
        now->tv_nsec = now32.tv_nsec;
        now->padding = 0;
    }
    return result;
}

int __gettimeofday64(struct timeval64* now, void* zone) {
    struct timeval32 now32;
    int result = gettimeofday(now ? &now32 : 0, zone);
    if (result == 0 && now) {
        now->tv_sec = now32.tv_sec;
        now->tv_usec = now32.tv_usec;
    }
    return result;
}

time64 __time64(time64* now) {
    time64 seconds = time(0);
    if (now) *now = seconds;
    return seconds;
}
#endif
