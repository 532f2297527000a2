// Sprite forwarders: each passes its arguments on unchanged to a batcher operation.
#pragma once
#include <cstdint>

struct QxSpriteObject;

void QxSpriteDrawObject(const QxSpriteObject* pObject);   // batcher 2, sprite object
void QxSpriteDrawObjectB(const QxSpriteObject* pObject);  // batcher 3, sprite object
// Batcher 4 / 0: the object with the texture id given and the flags added.
void QxSpriteDrawTextured(const QxSpriteObject* pObject, uint32_t nFlags, uint32_t nTextureId, uint32_t nValue);
void QxSpriteDrawTexturedB(const QxSpriteObject* pObject, uint32_t nFlags, uint32_t nTextureId, uint32_t nValue);
// Batcher 1: a vertex list (48 bytes a vertex) by count, or by its length in bytes.
void QxSpriteDrawStrip(const void* pVertices, uint32_t nCount, uint32_t nTextureId, uint32_t nFlags, uint32_t c,
                       uint32_t d);
void QxSpriteDrawStripLength(const void* pVertices, uint32_t nLength, uint32_t nTextureId, uint32_t nFlags, uint32_t c,
                             uint32_t d);
