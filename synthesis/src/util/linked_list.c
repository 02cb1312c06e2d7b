/* A singly linked list of untyped pointers with one iteration cursor. */
#include <stdlib.h>

#include "tvxserver/tvx_utility.h"

/* This resets the fields without freeing anything, so a list that holds nodes must go through
   LinkedList_RemoveAll instead. */
LinkedList* LinkedList_Initialize(LinkedList* list) {
  if (list == NULL) return NULL;
  list->count = 0;
  list->head = list->tail = list->cursor = NULL;
  return list;
}

int LinkedList_Add(LinkedList* list, void* data, int ownsData) {
  if (list == NULL) return 0;
  /* calloc leaves next null, so the new node correctly ends the list. */
  LinkedListNode* node = calloc(1, sizeof *node);
  if (node == NULL) return 0;
  node->data = data;
  node->ownsData = ownsData;
  /* The head decides whether the list is empty: after LinkedList_Finalize the tail may
   * still point at a freed node. */
  if (list->head == NULL) {
    list->head = node;
  } else {
    list->tail->next = node;
  }
  list->tail = node;
  list->count += 1;
  return 1;
}

/* Frees every node, and the data of nodes added with ownsData set. count and cursor keep their old
   values until LinkedList_Initialize or LinkedList_RemoveAll resets them. */
int LinkedList_Finalize(LinkedList* list) {
  if (list == NULL) return 0;
  while (list->head != NULL) {
    LinkedListNode* node = list->head;
    list->head = node->next;
    if (node->ownsData && node->data != NULL) free(node->data);
    free(node);
  }
  return 1;
}

int LinkedList_RemoveAll(LinkedList* list) {
  if (list == NULL) return 0;
  LinkedList_Finalize(list);
  LinkedList_Initialize(list);
  return 1;
}

int LinkedList_Iterator_Initialize(LinkedList* list) {
  if (list == NULL || list->head == NULL) return 0;
  list->cursor = list->head;
  return 1;
}

/* This returns 0 at the last node and leaves the cursor there. To walk the list, call
   Iterator_Initialize, then GetData, then SetNext until it returns 0. */
int LinkedList_Iterator_SetNext(LinkedList* list) {
  if (list == NULL || list->cursor == NULL || list->cursor->next == NULL) return 0;
  list->cursor = list->cursor->next;
  return 1;
}

void* LinkedList_Iterator_GetData(const LinkedList* list) {
  if (list == NULL || list->cursor == NULL) return NULL;
  return list->cursor->data;
}
