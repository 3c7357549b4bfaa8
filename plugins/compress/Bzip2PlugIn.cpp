/*
 * Exports the bzip2 compression plug-in, its table filled by FillBzip2Interface.
 */
#include "plugins/compress/PlugInExports.h"

QEL_COMPRESS_PLUGIN(u"Bzip2 压缩 (libbz2)", qel::compress::FillBzip2Interface)
