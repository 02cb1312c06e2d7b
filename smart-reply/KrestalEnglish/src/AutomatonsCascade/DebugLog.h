#ifndef KRESTAL_AUTOMATONS_CASCADE_DEBUG_LOG_H
#define KRESTAL_AUTOMATONS_CASCADE_DEBUG_LOG_H

// The extraction engine's debug log. It is compiled out unless the engine is built with
// OXA_ENABLE_DEBUG_LOG, in which case each message goes to standard error as one line.
#ifdef OXA_ENABLE_DEBUG_LOG
#include <iostream>
#define OXA_DEBUG_LOG(message) (std::cerr << (message) << std::endl)
#else
#define OXA_DEBUG_LOG(message) ((void)0)
#endif

#endif  // KRESTAL_AUTOMATONS_CASCADE_DEBUG_LOG_H
