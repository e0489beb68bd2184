#pragma once

#include "plateimport/PlateReading.h"

#include <QString>
#include <QStringList>

struct PlateLine;

// What the header lines of a reader's export said so far about the blocks that follow: which plate, what the reader
// measured, at which wavelengths. Each family writes its own header lines; they are recognised by their words, never
// by the file's name:
// - SoftMax Pro: "Plate:" lines naming the plate, the format, the read mode, raw or reduced data and the wavelengths;
// - Gen5: "Plate Number", "Read" with the read mode, "Wavelengths", "Excitation"/"Emission";
// - BMG MARS/Omega: "ID1", "Chromatic: N", "Absorbance values are displayed as OD", "Fluorescence (FI)";
// - SkanIt: "Plate N", "Photometric1", "Fluorometric1", "Luminometric1", "Wavelength: 450 nm";
// - Tecan: "Mode" with the read mode, "Measurement Wavelength", "Excitation/Emission Wavelength", "Label";
// - Revvity (Kaleido, EnVision, EnSpire, Victor, Nivo) and Biolog name their columns instead, which the block
//   headers tell.
class ReaderContext final
{
public:
    // Takes what a line says; true when the line is one of a family's header lines (it names no block itself).
    bool Take(const PlateLine& line);

    // The identity a block starting now gets before its own title and label are read.
    BlockIdentity Current() const;
    // SoftMax plate sections: the wavelengths in the order their grids stand side by side, and whether a reduced
    // grid follows the raw ones.
    const QStringList& SideBySideWavelengths() const { return m_wavelengths; }
    bool ReducedBeside() const { return m_reducedBeside; }

private:
    void TakeSoftMaxPlate(const PlateLine& line);

    QString m_plate;
    QStringList m_wavelengths; // as the file names them, "450 nm"
    QString m_chromatic;       // BMG: "chromatic 2" until its wavelength is known
    QString m_excitation;      // fluorescence filters: "485", "530"
    QString m_emission;
    BlockKind m_mode = BlockKind::Absorbance;
    bool m_raw = false;
    bool m_reducedBeside = false;
    bool m_reducedOnly = false;
};
