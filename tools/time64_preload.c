/* Preloaded ahead of libfaketime by tools/faketime.sh. 32-bit programs built
 * with a 64-bit time_t (Debian's 32-bit Wine) read the clock through glibc's
 * 64-bit-time entry points, which libfaketime 0.9.10 does not replace, so
 * their time would stay real. These forward the three of them to the 32-bit
 * calls that libfaketime does replace. Built without the C library: it only
 * needs those symbols, found in libfaketime at load time. The 64-bit build is
 * empty; it exists so that one LD_PRELOAD through $LIB serves both kinds. */
#if defined(__i386__)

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
    if (now)
        *now = seconds;
    return seconds;
}

#else
typedef int emptyOnThisArchitecture;
#endif
