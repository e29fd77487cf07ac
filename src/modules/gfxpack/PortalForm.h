#pragma once

#include "modules/ModulesApi.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

namespace modules {

// Rows of a portal and the field whose data it lists; given the whole
// settings, also the height of a row and the document's detail file.
class PortalForm : public QDialog {
public:
    PortalForm(int rows, const QString& dataName, const QStringList& fieldNames);
    PortalForm(const TPortalSettings& settings, const QStringList& fieldNames);
    int rows() const { return rows_.value(); }
    QString dataName() const { return dataName_.currentText(); }
    // Tenths of a millimetre.
    int rowHeight() const;
    QString detailFile() const { return detailFile_.text(); }
    // The record file filter of the detail file's dialog.
    static QString recordFilter();

private:
    void build(int rows, const QString& dataName, const QStringList& fieldNames, bool whole);
    void browse();

    QString folder_;
    QVBoxLayout layout_;
    QFormLayout form_;
    QSpinBox rows_;
    QComboBox dataName_;
    QDoubleSpinBox rowHeight_;
    QHBoxLayout detailRow_;
    QLineEdit detailFile_;
    QPushButton browse_;
    QLabel keyNote_;
    QDialogButtonBox buttons_;
};

} // namespace modules
