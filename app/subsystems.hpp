#pragma once

namespace vorlane {

class SubsystemHost;

// Gives every subsystem its place in the program, through the host.
void addSubsystems(SubsystemHost &host);

} // namespace vorlane
