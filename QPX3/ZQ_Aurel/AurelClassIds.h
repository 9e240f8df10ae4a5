// The reverb's identity: the class ids each type's build registers and the
// names they show (hall, room, plate). Hosts, the extension and the mixer
// take them from here; registered ids never change.
#pragma once

namespace AurelClassIds {

inline constexpr char kCustomPaneRevHallComponentId[] = "AE24C4E0-9548-4B67-A3A8-DEFA6A6133B3";
inline constexpr char kRevHallControllerId[] = "BD9C6406-2A28-432E-BB6E-0645DC98C254";
inline constexpr char kCustomPaneRevRoomComponentId[] = "677688FB-57D4-469B-92CF-153C63CDD6A8";
inline constexpr char kRevRoomControllerId[] = "395C65C5-3332-49CE-A278-B92D11926D3C";
inline constexpr char kCustomPaneRevPlateComponentId[] = "60550E27-962B-4611-9A34-357C30451884";
inline constexpr char kRevPlateControllerId[] = "8EF74871-39F4-48F5-810E-15A05C1F9A9B";

// The preset classes of each type's presets, in the mixer's effect window
// and the DAW host's panes alike.
inline constexpr char kRevHallPresetId[] = "5A513634-3052-4556-8D2E-48414C4C0003";
inline constexpr char kRevRoomPresetId[] = "5A513634-3052-4556-8D2E-524F4F4D0004";
inline constexpr char kRevPlatePresetId[] = "5A513634-3052-4556-8D2E-504C41540005";

inline constexpr char kRevHallName[] = "Aurel Hall";
inline constexpr char kRevRoomName[] = "Aurel Room";
inline constexpr char kRevPlateName[] = "Aurel Plate";

// Names by reverb type (0 hall, 1 room, 2 plate).
inline constexpr const char* kRevNames[3] = {kRevHallName, kRevRoomName, kRevPlateName};

} // namespace AurelClassIds
