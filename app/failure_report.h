#pragma once
// How a failed command is told to the user, in the window and on the command line alike.
#include <exception>
#include <string>

namespace ox {

// A first sentence a user understands: what could not be done, naming the file or item
// in the words on screen, and why, in the error's own words ("Could not save
// race-car.csy: the folder /x is read-only."); then, on a last line, the error number and
// where it arose, for a report to the developers ("Details: error 75,
// CCoolingSystem.WriteData"). The writer's own heading of the same failure ("Cannot save
// /x/race-car.csy: ") is not said twice, and the part of the program the error came from
// (" (in CEngineCircuit.ReadData)" at the end of a description) goes to the details.
// `file`: the full name `what` stands for, as the error's description may start with it.
std::string FailureReport(const std::string& what, int number, const std::string& description,
                          const std::string& source, const std::string& file = "",
                          const std::string& lineBreak = "\r\n");
// The same for any exception: an OxError's own number, description and source; anything
// else as an internal error (51) of fallbackSource.
std::string FailureReport(const std::string& what, const std::exception& error, const std::string& fallbackSource,
                          const std::string& file = "", const std::string& lineBreak = "\r\n");
// "Could not <verb> <name.ext>": the heading of FailureReport for a command on a file,
// naming it as the window's lists and caption do, without its folder.
std::string CouldNot(const std::string& verb, const std::string& file);

}  // namespace ox
