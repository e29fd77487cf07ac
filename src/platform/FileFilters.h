#pragma once

// The name filters of the file dialogs, one wording wherever a dialog asks
// for the same kind of file.

#include <QString>

namespace filefilters {

// Every record file the reader takes: CSV, tab-separated text (any other
// name reads as tabs), workbooks and address books; then each kind alone.
inline QString recordFiles() {
    return QStringLiteral("レコードファイル (*.csv *.tab *.tsv *.txt *.xlsx *.ods *.vcf);;"
                          "CSVファイル (*.csv);;"
                          "タブ区切りテキスト (*.tab *.tsv *.txt);;"
                          "ワークブック (*.xlsx *.ods);;"
                          "アドレス帳 (*.vcf);;"
                          "すべてのファイル (*)");
}

// Velmora's documents and templates.
inline QString documents() {
    return QStringLiteral("Velmora ドキュメント (*.tda);;すべてのファイル (*)");
}

} // namespace filefilters
