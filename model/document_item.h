#pragma once
// An item of the cooling system document: the environment or an engine circuit.
#include <memory>
#include <string>

#include "model/drawing_surface.h"

namespace ox {

class CDocumentItem {
 public:
  virtual ~CDocumentItem() = default;
  virtual std::string Key() const = 0;
  virtual std::string Name() const = 0;
  virtual std::unique_ptr<CDocumentItem> CloneItem() const = 0;
  virtual bool IsValid(std::string& messages) = 0;
  virtual void GetPrintData(std::string& text) = 0;
  virtual void ReadData(const std::string& fileName, const std::string& section) = 0;
  virtual void WriteData(const std::string& fileName, const std::string& section) = 0;
};

}  // namespace ox
