/*
 * Preference store of the device platform (stand-in): named text values kept
 * for the application. This stand-in keeps them in memory; tests read them
 * through preference_testing.h.
 */
#ifndef NEROVA_PLATFORM_PREFERENCE_H
#define NEROVA_PLATFORM_PREFERENCE_H

#ifdef __cplusplus
extern "C" {
#endif

#define PREFERENCE_ERROR_NONE 0
#define PREFERENCE_ERROR_INVALID_PARAMETER (-22)

/* Stores `value` under `key`, replacing an earlier value. */
int preference_set_string(const char *key, const char *value);

#ifdef __cplusplus
}
#endif

#endif /* NEROVA_PLATFORM_PREFERENCE_H */
