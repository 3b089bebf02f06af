#pragma once
// The commands of the script bridge `TApp`: one table that the web-process
// extension and the main window both read, so the two sides cannot drift.
#include "channel/delivery.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vorlane {

// What the script passes, and where the bridge puts it.
enum class Parameter {
    None,
    Text,        // a script string, into argText
    Integer,     // a script number that is a 32-bit integer, into numValue
    IntegerText, // a script string converted to an integer in the renderer, into numValue
};

// What the script gets back.
enum class Result {
    SendResult, // the message result: 0
    PostResult, // 1 when queued, else 0
    NumValue,   // numValue after the handler
    RetText,    // retText after the handler
    Carried,    // the reply text carried in the message alone (empty without one)
};

struct Command {
    std::string_view name;
    uint32_t number;
    Delivery delivery;
    Parameter parameter;
    Result result;
};

namespace command {
constexpr uint32_t WMove = 8025;
constexpr uint32_t WMin = 8026;
constexpr uint32_t WMax = 8027;
constexpr uint32_t ExitApp = 16; // WM_CLOSE
constexpr uint32_t ShowTkLogin = 9126;
constexpr uint32_t GetTkInfo = 9134;
constexpr uint32_t AutoCreateTk = 9135;
constexpr uint32_t ToTkUrl = 9128;
constexpr uint32_t GetImg = 9129;
constexpr uint32_t GetMmid = 9130;
constexpr uint32_t OpenUrl = 9131;
constexpr uint32_t GetRpt = 9132;
constexpr uint32_t GetCommoncampaignbyitemid = 9133;
constexpr uint32_t ApplyforCommoncampaign = 9136;
constexpr uint32_t Promotioninfo = 9137;
constexpr uint32_t Search = 9138;
constexpr uint32_t OpenDir = 6028;
constexpr uint32_t SendQQMsg = 6029;
constexpr uint32_t GetQQGroup = 6030;
constexpr uint32_t GetWXGroup = 6031;
constexpr uint32_t SendWxMsg = 6032;
constexpr uint32_t OpenExcel = 6034;
constexpr uint32_t ReadRow = 6035;
constexpr uint32_t ReadAll = 6036;
constexpr uint32_t HttpGet = 9140;
constexpr uint32_t HttpPost = 9141;
} // namespace command

// Messages of the main window that are not bridge commands.
namespace window_message {
constexpr uint32_t StartPages = 9125;
constexpr uint32_t CloseNotice = 5324;
constexpr uint32_t ExitSizeMove = 562; // WM_EXITSIZEMOVE
} // namespace window_message

// In the order of the script class's declaration.
inline constexpr std::array<Command, 26> kCommands{{
    {"hWMove", command::WMove, Delivery::Sent, Parameter::None, Result::SendResult},
    {"hWMin", command::WMin, Delivery::Sent, Parameter::None, Result::SendResult},
    {"hWMax", command::WMax, Delivery::Sent, Parameter::None, Result::SendResult},
    {"hExitApp", command::ExitApp, Delivery::Sent, Parameter::None, Result::SendResult},
    {"hShowTkLogin", command::ShowTkLogin, Delivery::Sent, Parameter::None, Result::NumValue},
    {"hGetTkInfo", command::GetTkInfo, Delivery::Sent, Parameter::None, Result::NumValue},
    {"hautoCreateTk", command::AutoCreateTk, Delivery::Sent, Parameter::Text, Result::SendResult},
    {"hToTkUrl", command::ToTkUrl, Delivery::Posted, Parameter::Text, Result::PostResult},
    {"hGetImg", command::GetImg, Delivery::Sent, Parameter::Text, Result::RetText},
    {"hGetMmid", command::GetMmid, Delivery::Sent, Parameter::None, Result::RetText},
    {"hOpenUrl", command::OpenUrl, Delivery::Sent, Parameter::Text, Result::SendResult},
    {"hGetRpt", command::GetRpt, Delivery::Sent, Parameter::Integer, Result::RetText},
    {"hGetCommoncampaignbyitemid", command::GetCommoncampaignbyitemid, Delivery::Sent,
     Parameter::Text, Result::RetText},
    {"hApplyforcommoncampaign", command::ApplyforCommoncampaign, Delivery::Sent, Parameter::Text,
     Result::RetText},
    {"hPromotioninfo", command::Promotioninfo, Delivery::Sent, Parameter::Text, Result::RetText},
    {"hSearch", command::Search, Delivery::Sent, Parameter::Text, Result::RetText},
    {"hOpenDir", command::OpenDir, Delivery::Sent, Parameter::None, Result::SendResult},
    {"hSendQQMsg", command::SendQQMsg, Delivery::Posted, Parameter::Text, Result::PostResult},
    {"hGetQQGroup", command::GetQQGroup, Delivery::Sent, Parameter::None, Result::RetText},
    {"hGetWXGroup", command::GetWXGroup, Delivery::Sent, Parameter::None, Result::RetText},
    {"hSendWxMsg", command::SendWxMsg, Delivery::Posted, Parameter::Text, Result::PostResult},
    {"hOpenExcel", command::OpenExcel, Delivery::Sent, Parameter::None, Result::NumValue},
    {"hReadRow", command::ReadRow, Delivery::Sent, Parameter::IntegerText, Result::RetText},
    {"hReadAll", command::ReadAll, Delivery::Sent, Parameter::None, Result::RetText},
    {"hHttpGet", command::HttpGet, Delivery::Sent, Parameter::Text, Result::RetText},
    {"hHttpPost", command::HttpPost, Delivery::Sent, Parameter::Text, Result::RetText},
}};

// The local store's commands: a second global of our own, only in the
// bundle's pages. Each takes a JSON text (or nothing) and answers one; both
// travel in the message alone, so the mailbox and the companion programs
// that read it never see them.
inline constexpr std::string_view kStoreGlobal = "VorlaneStore";

namespace store_command {
constexpr uint32_t AddCampaign = 9201;
constexpr uint32_t Campaigns = 9202;
constexpr uint32_t RemoveCampaign = 9203;
constexpr uint32_t StartRun = 9204;
constexpr uint32_t Progress = 9205;
constexpr uint32_t DeliveryStart = 9206;
constexpr uint32_t DeliveryOutcome = 9207;
constexpr uint32_t FinishRun = 9208;
constexpr uint32_t NextSlot = 9209;
constexpr uint32_t EstimateEnd = 9210;
constexpr uint32_t History = 9211;
constexpr uint32_t Counts = 9212;
constexpr uint32_t Settings = 9213;
constexpr uint32_t SaveSettings = 9214;
constexpr uint32_t MissedRuns = 9215;
constexpr uint32_t AddDeal = 9216;
constexpr uint32_t Deals = 9217;
} // namespace store_command

inline constexpr std::array<Command, 17> kStoreCommands{{
    {"addCampaign", store_command::AddCampaign, Delivery::Sent, Parameter::Text, Result::Carried},
    {"campaigns", store_command::Campaigns, Delivery::Sent, Parameter::None, Result::Carried},
    {"removeCampaign", store_command::RemoveCampaign, Delivery::Sent, Parameter::Text,
     Result::Carried},
    {"startRun", store_command::StartRun, Delivery::Sent, Parameter::Text, Result::Carried},
    {"progress", store_command::Progress, Delivery::Sent, Parameter::Text, Result::Carried},
    {"deliveryStart", store_command::DeliveryStart, Delivery::Sent, Parameter::Text,
     Result::Carried},
    {"deliveryOutcome", store_command::DeliveryOutcome, Delivery::Sent, Parameter::Text,
     Result::Carried},
    {"finishRun", store_command::FinishRun, Delivery::Sent, Parameter::Text, Result::Carried},
    {"nextSlot", store_command::NextSlot, Delivery::Sent, Parameter::Text, Result::Carried},
    {"estimateEnd", store_command::EstimateEnd, Delivery::Sent, Parameter::Text, Result::Carried},
    {"history", store_command::History, Delivery::Sent, Parameter::Text, Result::Carried},
    {"counts", store_command::Counts, Delivery::Sent, Parameter::None, Result::Carried},
    {"settings", store_command::Settings, Delivery::Sent, Parameter::None, Result::Carried},
    {"saveSettings", store_command::SaveSettings, Delivery::Sent, Parameter::Text, Result::Carried},
    {"missedRuns", store_command::MissedRuns, Delivery::Sent, Parameter::None, Result::Carried},
    {"addDeal", store_command::AddDeal, Delivery::Sent, Parameter::Text, Result::Carried},
    {"deals", store_command::Deals, Delivery::Sent, Parameter::Text, Result::Carried},
}};

// The deal commands: a third global of our own, only in the bundle's pages.
// Short links are followed off the window's thread; the answers come back
// to the asking page through its function vorlaneDealResolved.
inline constexpr std::string_view kDealGlobal = "VorlaneDeals";

namespace deal_command {
constexpr uint32_t Resolve = 9301;
constexpr uint32_t Cancel = 9302;
constexpr uint32_t Hosts = 9303;
} // namespace deal_command

inline constexpr std::array<Command, 3> kDealCommands{{
    {"resolve", deal_command::Resolve, Delivery::Sent, Parameter::Text, Result::Carried},
    {"cancel", deal_command::Cancel, Delivery::Sent, Parameter::Text, Result::Carried},
    {"hosts", deal_command::Hosts, Delivery::Sent, Parameter::None, Result::Carried},
}};

constexpr int parameterCount(Parameter p) {
    return p == Parameter::None ? 0 : 1;
}

} // namespace vorlane
