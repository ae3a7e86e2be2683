/*
 * Wraps a pthread mutex of the recursive kind, initialised in the constructor and destroyed in the
 * destructor.
 */
#include "CCriticalSection.h"

namespace tarnasync {

CCriticalSection::CCriticalSection() : m_mutex(), m_attributes() {
    pthread_mutexattr_init(&m_attributes);
    // Must precede pthread_mutex_init; with a default mutex, a holder that enters again could
    // block itself for ever.
    pthread_mutexattr_settype(&m_attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_mutex, &m_attributes);
}

CCriticalSection::~CCriticalSection() {
    pthread_mutex_destroy(&m_mutex);
    pthread_mutexattr_destroy(&m_attributes);
}

void CCriticalSection::Enter() { pthread_mutex_lock(&m_mutex); }

bool CCriticalSection::TryEnter() { return pthread_mutex_trylock(&m_mutex) == 0; }

void CCriticalSection::Leave() { pthread_mutex_unlock(&m_mutex); }

}  // namespace tarnasync
