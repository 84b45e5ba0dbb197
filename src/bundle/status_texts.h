// What the window's status line and the console program say about the
// services, and the removal's question: the same words in both fronts.
#pragma once

inline constexpr const char* kServicesInstalled = "服务已安装";
inline constexpr const char* kServicesStarted = "服务已启动";
inline constexpr const char* kServicesStopped = "服务已停止";
inline constexpr const char* kServicesRemoved = "服务已卸载";
inline constexpr const char* kApacheNotInstalled = "Apache服务未安装";
inline constexpr const char* kMySqlNotInstalled = "MySQL服务未安装";
inline constexpr const char* kApacheServiceStopped = "Apache服务已停止";
inline constexpr const char* kApacheServiceStarted = "Apache服务已启动";
inline constexpr const char* kMySqlServiceStopped = "MySQL服务已停止";
inline constexpr const char* kMySqlServiceStarted = "MySQL服务已启动";

// The question asked before both services are stopped and deleted.
inline constexpr const char* kRemovalQuestion = "确定准备卸载吗";
