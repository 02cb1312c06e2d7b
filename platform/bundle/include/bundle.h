/*
 * Key/value container of the device platform (stand-in).
 *
 * A bundle holds string entries under unique keys. Services build one, add
 * entries and hand it to a message port; the creator frees it.
 */
#ifndef NEROVA_PLATFORM_BUNDLE_H
#define NEROVA_PLATFORM_BUNDLE_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _bundle_t bundle;

#define BUNDLE_ERROR_NONE 0
#define BUNDLE_ERROR_OUT_OF_MEMORY (-12)
#define BUNDLE_ERROR_KEY_EXISTS (-17)
#define BUNDLE_ERROR_INVALID_PARAMETER (-22)
#define BUNDLE_ERROR_KEY_NOT_AVAILABLE (-126)

/* A new empty bundle, or NULL when memory runs out. */
bundle *bundle_create(void);

/* Frees the bundle and its entries. */
int bundle_free(bundle *b);

/* Adds a string entry; a key that is already there gives BUNDLE_ERROR_KEY_EXISTS. */
int bundle_add_str(bundle *b, const char *key, const char *str);

/* Points *str at the entry's text, which stays the bundle's. */
int bundle_get_str(bundle *b, const char *key, char **str);

/* Number of entries, or 0 for NULL. */
int bundle_get_count(bundle *b);

#ifdef __cplusplus
}
#endif

#endif /* NEROVA_PLATFORM_BUNDLE_H */
