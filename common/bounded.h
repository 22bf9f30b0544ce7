// Bounded text buffers: every operation takes the destination's capacity (its
// size in bytes, terminator included), never writes at or beyond it and leaves
// texts terminated.
#pragma once

#include <cstddef>

char* findChar(const char* text, char c);
char* copyBounded(char* destination, size_t capacity, const char* source);
char* copyBoundedCount(char* destination, size_t capacity, const char* source, size_t count);
void* copyBytesBounded(void* destination, size_t capacity, const void* source, size_t count);
void* fillBounded(void* destination, size_t capacity, int value, size_t count);
size_t lengthBounded(const char* text, size_t capacity);
char* appendBounded(char* destination, size_t capacity, const char* source);

// Splits text into tokens at any character of delimiters. A call with a text
// starts over; a call with nullptr continues the text of the last start.
// Process-wide state: one tokenization at a time.
char* nextToken(char* text, size_t capacity, const char* delimiters);
