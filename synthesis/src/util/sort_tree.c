/* A sort through a binary search tree, driven by compare and swap callbacks. */
#include <stdlib.h>

#include "tvxserver/tvx_unicode.h"

typedef struct SortNode {
  struct SortNode* parent;
  struct SortNode* smaller;
  struct SortNode* greaterOrEqual;
  int position; /* where the node's element is now */
  int visited;
} SortNode;

static SortNode* Leftmost(SortNode* node) {
  while (node->smaller != NULL) node = node->smaller;
  return node;
}

/* The in-order successor of node, null after the last. */
static SortNode* Successor(SortNode* node) {
  if (node->greaterOrEqual != NULL) return Leftmost(node->greaterOrEqual);
  while (node->parent != NULL && node->parent->greaterOrEqual == node) node = node->parent;
  return node->parent;
}

/* Inserts the elements 1 to count - 1 under the root; returns how many elements the
 * tree holds when the insertion ends (count, or less when two equal elements met while
 * equal elements are not allowed). */
static int BuildTree(SortNode* nodes, int count, void* base, SortCompareFunc compare, void* user,
                     int allowEqual) {
  for (int i = 1; i < count; ++i) {
    SortNode* node = &nodes[0];
    for (;;) {
      int result = compare(base, node->position, i, user);
      if (result == 0 && !allowEqual) return i;
      SortNode** child = result > 0 ? &node->smaller : &node->greaterOrEqual;
      if (*child == NULL) {
        *child = &nodes[i];
        nodes[i].parent = node;
        break;
      }
      node = *child;
    }
  }
  return count;
}

int Sort_tree(void* base, int count, SortCompareFunc compare, SortSwapFunc swap, void* user,
              int verify, int allowEqual) {
  if (compare == NULL || swap == NULL) return 0;
  if (count <= 1) return 1;
  SortNode* nodes = calloc((size_t)count, sizeof *nodes);
  SortNode** atPosition = calloc((size_t)count, sizeof *atPosition);
  if (nodes == NULL || atPosition == NULL) {
    free(nodes);
    free(atPosition);
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    nodes[i].position = i;
    atPosition[i] = &nodes[i];
  }
  int inserted = BuildTree(nodes, count, base, compare, user, allowEqual);

  int visited = 0;
  for (SortNode* node = Leftmost(&nodes[0]); node != NULL; node = Successor(node)) {
    node->visited = 1;
    int k = visited++;
    int from = node->position;
    if (from != k) {
      swap(base, from, k);
      SortNode* displaced = atPosition[k];
      displaced->position = from;
      atPosition[from] = displaced;
      node->position = k;
      atPosition[k] = node;
    }
  }
  free(nodes);
  free(atPosition);

  if (visited < count || inserted < count) return 0;
  if (verify) {
    for (int i = 0; i + 1 < count; ++i) {
      int result = compare(base, i, i + 1, user);
      if (result > 0 || (result == 0 && !allowEqual)) return 0;
    }
  }
  return 1;
}
