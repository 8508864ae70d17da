#pragma once
// What the heat exchangers with a matrix data file share: the circuit coolant's type and
// specific heat, the matrix face (width, height, area), the loading of the matrix file a
// name selects, the record of the lookups that took a table's edge value, and the common
// tags of their file blocks. The ducted and the intercooled exchanger derive from it.
#include <cstdint>
#include <string>

#include "model/element.h"
#include "model/extrapolation.h"
#include "numerics/checked.h"
#include "store/data_file.h"

namespace ox {

class CMatrixHeatExchanger : public CElement {
 public:
  // 1 water, 2 oil: takes CpWater / CpOil from the options at that moment; other codes
  // keep the specific heat capacity.
  int32_t CoolantTypePrimary() const override { return coolantTypePrimary_; }
  void SetCoolantTypePrimary(int32_t type) override;
  double SpecificHeatCapacityPrimary() const { return specificHeatCapacityPrimary_; }  // kJ/kg.C

  double MatrixWidth() const { return matrixWidth_; }  // m
  void SetMatrixWidth(double metres);                   // area = width x height
  double MatrixHeight() const { return matrixHeight_; }
  void SetMatrixHeight(double metres);
  double MatrixArea() const { return matrixArea_; }  // m2

  ClampMask ExtrapolationMask() const override { return clamps_.Mask(); }

  // Runs the exchanger's own checks; a check that fails itself (a table that was never
  // loaded cannot be scanned) ends them with kValidityTestError.
  bool IsValid(std::string& messages) override;

  // The shared tags of an exchanger's file block (after the section name).
  static constexpr const char* kTagFileVersion = ":FILEVERSION";
  static constexpr const char* kTagDescription = ":DESCRIPTION";
  static constexpr const char* kTagKey = ":KEY";
  static constexpr const char* kTagName = ":NAME";
  static constexpr const char* kTagCoolantTypePrimary = ":COOLANT TYPE PRIME";
  static constexpr const char* kTagMatrixHeight = ":MATRIX HEIGHT";
  static constexpr const char* kTagMatrixWidth = ":MATRIX WIDTH";

 protected:
  CMatrixHeatExchanger() = default;

  // What a change of the coolant type or of the matrix size marks stale.
  virtual void CoolantTypeChanged() = 0;
  virtual void MatrixSizeChanged() = 0;
  virtual void ValidityChecks(std::string& messages) const = 0;

  // The specific heat capacity a coolant type takes from the options; current for a code
  // that is neither water nor oil.
  static double SpecificHeatOf(int32_t type, double current);
  // Loads the matrix file a name selects from the data folder into the tables given (a
  // null table is not wanted and is not kept); the loader reports a file it cannot read
  // and leaves the tables as they were. A name that selects no file empties the wanted
  // tables without looking for one.
  static void LoadMatrix(const std::string& name, Table2D* heatTransfer, Table2D* pressure, Table2D* coefficients);

  // The version text of the exchanger's file block.
  virtual const char* BlockVersion() const = 0;
  // Loads a file into store, checks the block's version (a mismatch is shown and the
  // reading goes on) and reads the shared tags.
  void ReadSharedTags(CDataFile& store, const std::string& fileName, const std::string& section);
  // Writes the block's version into a fresh store; the other shared tags are written by
  // each exchanger in the order of its block.
  void StartBlock(CDataFile& store, const std::string& section) const;
  // Appends the store's block and the output channels to the file.
  void FinishBlock(CDataFile& store, const std::string& fileName, const std::string& section) const;

  // The print lines of the matrix size, in millimetres.
  void AddMatrixSizeLines(std::string& text) const;
  static void AddLine(std::string& text, const std::string& line);

  int32_t coolantTypePrimary_ = 0;
  double specificHeatCapacityPrimary_ = 0;
  double matrixWidth_ = 0;
  double matrixHeight_ = 0;
  double matrixArea_ = 0;
  ClampRecord clamps_;  // of the lookups behind the stored results
};

}  // namespace ox
