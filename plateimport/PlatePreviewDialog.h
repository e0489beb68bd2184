#pragma once

#include "plateimport/PlateImportCommand.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

// The preview of an import: the 8 × 12 block as it will be written, with a choice of sheet (workbooks of several
// sheets), block (files of several plates or wavelengths) and a block to subtract (dual-wavelength correction).
// Saturated wells and wells without a reading show their marks in red; wells the file does not cover stay empty on
// grey, since they keep their values. Below the plate, the counts and the tables of the file that were not read.
// Writing is refused while the choice gives no plate (a sheet without one, a block minus itself).
class PlatePreviewDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(PlatePreviewDialog)

public:
    PlatePreviewDialog(const QString& fileName, const PlateFileContents& contents, PlatePreview::SheetReader readSheet,
                       QWidget* parent = nullptr);

    // The plate of the current choice, or nothing when it gives none.
    const std::optional<PlateReading>& Chosen() const { return m_chosen; }

    QComboBox* SheetList() const { return m_sheets; }
    QComboBox* BlockList() const { return m_blocks; }
    QComboBox* ReferenceList() const { return m_references; }
    QTableWidget* Table() const { return m_table; }
    QLabel* Summary() const { return m_summary; }
    QPushButton* WriteButton() const { return m_write; }

private:
    void SheetChosen(int index);
    void FillBlockLists();
    void UpdatePreview();
    void ShowPlate(const PlateReading* plate);

    QString m_fileName;
    PlateFileContents m_contents;
    PlatePreview::SheetReader m_readSheet;
    std::optional<PlateReading> m_chosen;
    QComboBox* m_sheets;
    QComboBox* m_blocks;
    QComboBox* m_references;
    QLabel* m_sheetLabel;
    QLabel* m_referenceLabel;
    QTableWidget* m_table;
    QLabel* m_summary;
    QDialogButtonBox* m_buttons;
    QPushButton* m_write;
};

// The program's preview: the dialog, shown through showModal (QDialog::exec in the program, a stand-in in tests).
class DialogPlatePreview final : public PlatePreview
{
public:
    DialogPlatePreview(QWidget* parent, std::function<void(QDialog&)> showModal);

    std::optional<PlateReading> Choose(const QString& fileName, const PlateFileContents& contents,
                                       const SheetReader& readSheet) override;

private:
    QWidget* m_parent;
    std::function<void(QDialog&)> m_showModal;
};
