/* Two-dimensional arrays of 4-byte elements behind an array of row pointers. */
#include <stdlib.h>

#include "tvxserver/tvx_utility.h"

void** ALLOCMATRIX(int rows, int columns) {
  /* At least one slot, so that an array of no rows is still a pointer the caller can
   * free. */
  void** array = calloc(rows > 0 ? (size_t)rows : 1u, sizeof(void*));
  if (array == NULL) return NULL;
  size_t rowBytes = columns > 0 ? (size_t)columns : 1u;
  for (int r = 0; r < rows; ++r) {
    array[r] = calloc(rowBytes, 4);
    if (array[r] == NULL) {
      FREEMATRIX(array, r);
      return NULL;
    }
  }
  return array;
}

void FREEMATRIX(void** array, int rows) {
  if (array == NULL) return;
  for (int r = 0; r < rows; ++r) free(array[r]);
  free(array);
}
