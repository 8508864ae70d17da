/*
 * Shared behaviour of the exchangers with a matrix file. Setting the coolant type or a face
 * dimension updates the value that depends on it, then calls the derived class's change hook.
 * LoadMatrix passes a selected name to the file loader and turns null outputs into scratch tables.
 * IsValid turns a check that throws into one error line. Reading a block loads the file, checks
 * its version, then reads the tags; writing starts with the version and ends by saving the store
 * and appending the channels.
 */
#include "model/matrix_heat_exchanger.h"

#include <exception>

#include "model/matrix_file.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"

namespace ox {

double CMatrixHeatExchanger::SpecificHeatOf(int32_t type, double current) {
  if (type == kCoolantWater) return Options().CpWater;
  if (type == kCoolantOil) return Options().CpOil;
  return current;
}

void CMatrixHeatExchanger::SetCoolantTypePrimary(int32_t type) {
  coolantTypePrimary_ = type;
  // The current capacity is passed in, so a code other than water or oil keeps the previous value.
  specificHeatCapacityPrimary_ = SpecificHeatOf(type, specificHeatCapacityPrimary_);
  CoolantTypeChanged();
}

void CMatrixHeatExchanger::SetMatrixWidth(double metres) {
  matrixWidth_ = metres;
  // The area is recomputed before the hook runs, so the hook sees it: 0.5 m by 0.4 m gives 0.2 m2.
  matrixArea_ = matrixWidth_ * matrixHeight_;
  MatrixSizeChanged();
}

void CMatrixHeatExchanger::SetMatrixHeight(double metres) {
  matrixHeight_ = metres;
  matrixArea_ = matrixWidth_ * matrixHeight_;
  MatrixSizeChanged();
}

void CMatrixHeatExchanger::LoadMatrix(const std::string& name, Table2D* heatTransfer, Table2D* pressure,
                                      Table2D* coefficients) {
  if (NoMatrixSelected(name)) {
    for (Table2D* table : {heatTransfer, pressure, coefficients})
      if (table) *table = Table2D();
    return;
  }
  // Scratch tables stand in for null outputs and are discarded on return. The loader's false
  // result is ignored here because the loader has already shown the failure.
  Table2D unusedHeatTransfer, unusedPressure, unusedCoefficients;
  LoadMatrixFile(MatrixFilePath(name), heatTransfer ? *heatTransfer : unusedHeatTransfer,
                 pressure ? *pressure : unusedPressure, coefficients ? *coefficients : unusedCoefficients);
}

bool CMatrixHeatExchanger::IsValid(std::string& messages) {
  // Cleared first, so only this run's messages decide the result.
  messages.clear();
  try {
    ValidityChecks(messages);
  } catch (const std::exception&) {
    // A table that was never loaded cannot be scanned; the remaining checks are skipped.
    messages += kValidityTestError;
    messages += kCrLf;
    return false;
  }
  return messages.empty();
}

void CMatrixHeatExchanger::ReadSharedTags(CDataFile& store, const std::string& fileName,
                                          const std::string& section) {
  store.InitialiseStore("", {});
  store.LoadFile(fileName);
  CheckBlockVersion(store, section, fileName, BlockVersion());
  SetDescription(store.GetText(section + kTagDescription));
  SetCoolantTypePrimary(store.GetInt16(section + kTagCoolantTypePrimary));
  SetKey(store.GetText(section + kTagKey));
  // Each setter recomputes the area, so the area is complete only after the width is set on the
  // next line.
  SetMatrixHeight(store.GetNumber(section + kTagMatrixHeight));
  SetMatrixWidth(store.GetNumber(section + kTagMatrixWidth));
  SetName(store.GetText(section + kTagName));
}

void CMatrixHeatExchanger::StartBlock(CDataFile& store, const std::string& section) const {
  store.InitialiseStore("", {});
  store.SetValue(section + kTagFileVersion, BlockVersion());
}

void CMatrixHeatExchanger::FinishBlock(CDataFile& store, const std::string& fileName,
                                       const std::string& section) const {
  // The block is saved before the channels are written to the same file.
  store.SaveFile(fileName, true);
  channels_->WriteData(fileName, section);
}

void CMatrixHeatExchanger::AddLine(std::string& text, const std::string& line) {
  text += line;
  text += kCrLf;
}

void CMatrixHeatExchanger::AddMatrixSizeLines(std::string& text) const {
  // Metres times 1000 gives millimetres, so 0.45 m prints as 450.
  AddLine(text, "\t\t\tMatrix height = " + FormatGeneral(matrixHeight_ * 1000) + " [mm]");
  AddLine(text, "\t\t\tMatrix width = " + FormatGeneral(matrixWidth_ * 1000) + " [mm]");
}

}  // namespace ox
