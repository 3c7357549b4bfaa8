/*
 * Exports the handshake that gives the host the liblzma codec table.
 */
#include "plugins/compress/PlugInExports.h"

QEL_COMPRESS_PLUGIN(u"Lzma 压缩 (liblzma)", qel::compress::FillLzmaInterface)
