#include "model/heat_source.h"

#include "numerics/checked.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "store/data_file.h"

namespace ox {

namespace {

void AddDefaultChannels(CChannels& channels) { channels.Add("TOutPrimary", "TOutPrimary", "deg C", 80, 120, 2, 2); }

// A channel as the user left it differs from the one a heat source starts with.
bool IsDefault(const CChannel& channel) {
  static const CChannels defaults = [] {
    CChannels c;
    AddDefaultChannels(c);
    return c;
  }();
  if (!defaults.Contains(channel.Key)) return false;
  const CChannel& d = defaults.Item(channel.Key);
  return channel.LongName == d.LongName && channel.Min == d.Min && channel.Max == d.Max &&
         channel.ContourStep == d.ContourStep && channel.Index == d.Index;
}

}  // namespace

CHeatSource::CHeatSource() { AddDefaultChannels(*channels_); }

void CHeatSource::SetCoolantTypePrimary(int32_t type) {
  coolantTypePrimary_ = ToInt16(type);
  if (coolantTypePrimary_ == kCoolantWater) specificHeatCapacityPrime_ = Options().CpWater;
  if (coolantTypePrimary_ == kCoolantOil) specificHeatCapacityPrime_ = Options().CpOil;
  isCalculated_ = false;
}

void CHeatSource::SetSpecificHeatCapacityPrime(double cp) {
  specificHeatCapacityPrime_ = cp;
  isCalculated_ = false;
}

void CHeatSource::SetMassFlowPrimary(double kgPerS) {
  massFlowPrimary_ = kgPerS;
  isCalculated_ = false;
}

void CHeatSource::SetHeatRejection(double kW) {
  heatRejection_ = kW;
  isCalculated_ = false;
}

void CHeatSource::SetTInPrimary(double celsius) {
  tInPrimary_ = celsius;
  isCalculated_ = false;
}

double CHeatSource::TOutPrimary() {
  Calculate();
  return tOutPrimary_;
}

void CHeatSource::Calculate() {
  if (isCalculated_) return;
  try {
    const double capacityFlow = Finite(specificHeatCapacityPrime_ * massFlowPrimary_);
    // No flow is an expected failure, and a grid of it fails at every point: it fails
    // here without the cost of an exception.
    if (const int fault = DivFault(heatRejection_, capacityFlow)) return Fail(fault);
    tOutPrimary_ = Finite(tInPrimary_ + Div(heatRejection_, capacityFlow));
    isCalculated_ = true;
  } catch (const OxError& e) {
    Fail(e.Number());
  }
}

// No flow or no heat capacity: the outlet keeps its last value and the next read tries
// again.
void CHeatSource::Fail(int number) {
  MarkSolveFailed(specificHeatCapacityPrime_ * massFlowPrimary_ == 0 ? SolveFault::NoCoolantFlow : FaultOfError(number));
  Platform().Beep();
}

void CHeatSource::ClearResults() {
  tOutPrimary_ = 0;
  isCalculated_ = false;
}

std::unique_ptr<CElement> CHeatSource::Clone() const {
  auto copy = std::make_unique<CHeatSource>();
  copy->SetDescription(description_);
  copy->SetHeatRejection(heatRejection_);
  copy->SetIsEngine(isEngine_);
  copy->SetKey(key_);
  copy->SetMassFlowPrimary(massFlowPrimary_);
  copy->SetName(name_);
  copy->SetSpecificHeatCapacityPrime(specificHeatCapacityPrime_);
  copy->SetTInPrimary(tInPrimary_);
  return copy;
}

bool CHeatSource::IsValid(std::string& messages) {
  messages.clear();
  try {
    if (massFlowPrimary_ <= 0) messages += std::string("Hot fluid mass flow must be greater than 0") + kCrLf;
    if (specificHeatCapacityPrime_ <= 0)
      messages += std::string("Specific heat capacity must be greater than 0") + kCrLf;
    // An engine block's heat is its circuit's, checked there.
    if (!isEngine_) FiniteField(messages, "Heat rejection to coolant", heatRejection_);
  } catch (...) {
    messages += std::string(kValidityTestError) + kCrLf;
    return false;
  }
  return messages.empty();
}

void CHeatSource::GetPrintData(std::string& text) {
  try {
    std::string lines = "\t" + name_ + ":" + kCrLf;
    lines += "\t\tDescription = " + description_ + kCrLf;
    lines += "\t\tHeat rejection to coolant = " + FormatGeneral(heatRejection_) + " [kW]" + kCrLf;
    text += lines;
  } catch (...) {
    PassOnAs("CHeatSource.GetPrintData");
  }
}

void CHeatSource::Draw(DrawingSurface& target, float x, float y, float size) {
  const double X = x, Y = y, S = size;
  target.SetForeColor(kRed);
  target.Circle(X + S / 2, Y + S / 2, S / 4);
  if (isEngine_) target.Circle(X + S / 2, Y + S / 2, 0.2 * S);
  DrawCoolantConnections(target, X, Y, S);

  PrintName(target, name_, X + S / 2, Y + 1.1 * S);

  const auto* ref = dynamic_cast<const CHeatSource*>(drawReference_);
  DrawOutletTemperature(target, tOutPrimary_, X, Y, S, ref ? &ref->tOutPrimary_ : nullptr);

  target.SetForeColor(kBlack);
  const std::string t = ValueLabel(heatRejection_, "0.0", "kW", ref ? &ref->heatRejection_ : nullptr);
  PrintAt(target, t, X + S / 2 - target.TextWidth(t) / 2, Y + S / 2 - target.TextHeight(t) / 2);
}

void CHeatSource::ReadData(const std::string& fileName, const std::string& section) {
  try {
    CDataFile store;
    store.InitialiseStore("", {});
    store.LoadFile(fileName);
    CheckBlockVersion(store, section, fileName, kVersion);
    SetCoolantTypePrimary(store.GetInt16(section + ":COOLANT TYPE PRIME"));
    SetDescription(store.GetText(section + ":DESCRIPTION"));
    SetHeatRejection(store.GetNumber(section + ":HEAT SUPPLIED"));
    // Whether the source is an engine block decides where its heat comes from: a block
    // without the key cannot be read as either.
    const std::string isEngine = section + ":IS ENGINE";
    if (!store.HasKey(isEngine))
      Raise(err::BadFileFormat, "CHeatSource.ReadData",
            fileName + ": the heat source \"" + section + "\" has no key \"" + isEngine +
                "\". Add the key with the value true for an engine block or false for another source of heat.");
    SetIsEngine(store.GetBoolean(isEngine));
    SetKey(store.GetText(section + ":KEY"));
    SetMassFlowPrimary(store.GetNumber(section + ":MASS FLOW PRIME"));
    SetName(store.GetText(section + ":NAME"));
    // Never written by this program: without the key the capacity stays as the coolant
    // type set it.
    SetSpecificHeatCapacityPrime(
        store.GetNumber(section + ":SPECIFIC HEAT CAP COLD", specificHeatCapacityPrime_));
    SetTInPrimary(store.GetNumber(section + ":T IN"));
    // The channel ranges the user chose, where the block holds them.
    channels_->ReadData(fileName, section);
    isCalculated_ = false;
  } catch (...) {
    PassOnAs("CHeatSource.ReadData");
  }
}

void CHeatSource::WriteData(const std::string& fileName, const std::string& section) {
  try {
    CDataFile store;
    store.InitialiseStore("", {});
    store.SetValue(section + ":FILEVERSION", kVersion);
    store.SetValue(section + ":DESCRIPTION", description_);
    store.SetValue(section + ":COOLANT TYPE PRIME", coolantTypePrimary_);
    store.SetValue(section + ":HEAT SUPPLIED", heatRejection_);
    store.SetValue(section + ":IS ENGINE", isEngine_);
    store.SetValue(section + ":KEY", key_);
    store.SetValue(section + ":MASS FLOW PRIME", massFlowPrimary_);
    store.SetValue(section + ":NAME", name_);
    store.SetValue(section + ":T IN", tInPrimary_);
    store.SaveFile(fileName, true);
    // Channel ranges in the exchangers' form, only those the user changed: a block of
    // defaults reads and writes as it always has.
    for (const auto& channel : *channels_)
      if (!IsDefault(*channel)) channel->WriteData(fileName, section + ":CHANNEL " + channel->Key);
  } catch (...) {
    PassOnAs("CHeatSource.WriteData");
  }
}

}  // namespace ox
