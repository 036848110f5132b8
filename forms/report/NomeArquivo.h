#pragma once

#include <QString>

// The path with the export type's extension: kept when it already has it,
// replacing another export type's (xlsx, xls, pdf), added otherwise.
QString comExtensao(const QString& path, const QString& ext);
