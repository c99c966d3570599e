/*
 * Exports the link library's symbols when it builds itself and imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(VQCOMM_BUILD)
#define VQCOMM_EXPORT Q_DECL_EXPORT
#else
#define VQCOMM_EXPORT Q_DECL_IMPORT
#endif
