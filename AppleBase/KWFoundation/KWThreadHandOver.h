#pragma once

// Data handed from one thread to another through Qt: a queued or blocking queued call, a thread's
// end heard through its finished signal or QThread::wait. Qt orders the two sides with its own
// locks, but Qt is built without ThreadSanitizer, which therefore cannot see that order and would
// take every such hand-over for a data race. In a ThreadSanitizer build (QUORVA_SANITIZE_THREAD)
// the side that hands over calls KWHandOver(key) after its last write, the side that takes over
// KWTakeOver(key) before its first read, with the same key (the address of what is handed over,
// or the receiving thread); elsewhere both are nothing. They add no synchronisation of their own:
// only hand-overs that Qt orders may be marked.

#if defined(__SANITIZE_THREAD__)
extern "C" {
void __tsan_acquire(void *addr);
void __tsan_release(void *addr);
void __tsan_ignore_thread_begin();
void __tsan_ignore_thread_end();
}

inline void KWHandOver(const void *key)
{
    __tsan_release(const_cast<void *>(key));
}

inline void KWTakeOver(const void *key)
{
    __tsan_acquire(const_cast<void *>(key));
}

// Hands over and runs `post`, the call that posts to the other thread. The copy of the call
// and its captures that Qt makes inside it is written after the hand-over and read by the
// receiver before it can take over, in the order Qt's queue keeps: those writes are not checked.
template <class Post>
void KWPostHandingOver(const void *key, Post &&post)
{
    KWHandOver(key);
    __tsan_ignore_thread_begin();
    post();
    __tsan_ignore_thread_end();
}
#else
inline void KWHandOver(const void *) {}
inline void KWTakeOver(const void *) {}
template <class Post>
void KWPostHandingOver(const void *, Post &&post)
{
    post();
}
#endif
