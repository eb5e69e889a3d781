#pragma once
// Stateless helpers shared by the managers and exported to scripts: directory and URL rules of the
// package and update directories, package names, hashing, time stamps, number and bit conversions,
// encodings, colours and device queries. Only the update path pair is cached. Bad input raises
// std::invalid_argument (std::out_of_range for numbers that do not fit), which the script binding
// turns into a Lua error.
#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/content/Material.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace bv::fw {

class Util {
public:
    // Directories and URLs. Paths depend on the current engine's application settings.
    static std::string DataPath();
    static std::string UpdatePath();
    static std::string UpdatePathWWW();
    static void ResetPathCache();  // forgets the cached update paths (tests, a changed data root)
    static std::string AppContentPath();
    static std::string AppContentPathWWW();
    static std::string GetDataPathWWW();
    static std::string ScreenshotPath();
    static std::string GetFileBundleName(std::string_view file);
    static std::vector<std::string> luaPaths;  // kept empty, for scripts

    // Hashing and identifiers.
    static std::string md5(std::string_view s);
    static std::string md5file(const std::string& path);
    static std::string Uid(std::string_view uid);

    // Time, in Unix seconds unless named otherwise; timeZone is a UTC offset in hours.
    static int64_t GetTime();
    static int64_t GetTimestampOf(std::string_view date);
    static int64_t GetTimestampOf(int year, int month, int day, int hours, int minutes, int seconds,
                                  double timeZone);
    static int64_t GetTheDayLeftSeconds(int64_t timestamp, double timeZone);
    static int64_t DaysBetween(int64_t start, int64_t end);

    // Numbers: fractions round to the nearest integer, halves to the even one.
    static int32_t Int(double v);
    static int32_t Int(std::string_view text);
    template <std::integral T>
    static int32_t Int(T v) {
        return static_cast<int32_t>(CheckedInteger(v, INT32_MIN, INT32_MAX));
    }
    static int64_t Long(double v);
    static int64_t Long(std::string_view text);
    template <std::integral T>
    static int64_t Long(T v) {
        return CheckedInteger(v, INT64_MIN, INT64_MAX);
    }
    static float Float(double v);  // rounded to 2 decimals
    static float Float(std::string_view text);

    static int32_t BitAnd(int32_t a, int32_t b) { return a & b; }
    static int32_t BitOr(int32_t a, int32_t b) { return a | b; }
    static int32_t BitXor(int32_t a, int32_t b) { return a ^ b; }
    static int32_t BitNot(int32_t a) { return ~a; }
    static bool BitTest(int32_t a, int32_t b) { return (a & b) != 0; }
    // Bits counted from 1 (the lowest) to 32.
    static bool CheckBitIndex(int32_t a, int index);
    static int32_t SetBitIndex(int32_t a, int index);

    // Text and links.
    static std::string Base64Encode(std::string_view text);
    static std::string Base64Decode(std::string_view base64);
    static std::string UrlEncode(std::string_view text);
    static std::string UrlDecode(std::string_view text);
    static std::map<std::string, std::string> GetUrlQueryParams(const std::string& uri);
    // Appends to a file under data path + "/../Temp/"; path must stay inside that folder.
    static void WriteText(std::string_view path, std::string_view contents);
    static std::string GetFileText(const std::string& path);
    // Opens appUri; also browserUrl when the app did not leave (at most 1 s of scene time passed).
    static void OpenAppPage(const std::string& appUri, const std::string& browserUrl);

    // Colours: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a colour name; white when not parsed.
    static Color GetColorFromHtmlCode(std::string_view code);
    static std::string GetColorHtmlCodeFromColor(Color color);  // "#RRGGBBAA"

    // Device.
    enum class Reachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };
    struct NetInterface {
        std::string name;
        bool up = false;        // administratively up and running
        bool loopback = false;
        bool hasAddress = false;  // carries an IPv4 or IPv6 address
    };
    static bool NetAvailable();
    static bool IsWifi();
    static Reachability GetReachability();
    static std::vector<NetInterface> ListNetInterfaces();
    static Reachability ClassifyReachability(const std::vector<NetInterface>& interfaces);
    static std::string GetPlatform();
    static std::string GetChannel() { return "Android"; }
    static int CheckEnvironment() { return 1; }
    static int CheckRuntimeFile();
    static void QuitGame();

    // Scene objects (thin wrappers of engine calls; null-safe).
    static GameObject* Child(GameObject* obj, std::string_view path);
    static GameObject* Peer(GameObject* obj, std::string_view path);
    static void ClearChild(Transform* transform);
    static GameObject* FindChild(Transform* parent, std::string_view name);
    static GameObject* FindChildRecursively(GameObject* obj, std::string_view name);
    static GameObject* GetSceneObjectByName(GameObject* obj, std::string_view name);
    static bool IsNull(const Object* obj) { return bv::IsNull(obj); }
    // The rotation about the vertical axis only, facing along dir.
    static Quaternion GetQuaternion(Vector3 dir);
    static Vector2 GetRectTransformSize(RectTransform* rt);
    static void SetRectTransformSize(RectTransform* rt, Vector2 size);

    // Renderers and the screen (UtilRender.cpp). The material calls do nothing without a renderer
    // on obj; SetLightMap only touches mesh renderers. CaptureScreenshot writes ScreenshotPath
    // once the current frame is drawn; false (logged) when drawing is off.
    static std::shared_ptr<Material> GetRendererMaterial(GameObject* obj);
    static void SetRendererMaterial(GameObject* obj, std::shared_ptr<Material> material);
    static void SetRendererMaterials(GameObject* obj, std::vector<std::shared_ptr<Material>> materials);
    static void SetLightMap(GameObject* obj, int index, Vector4 scaleOffset);
    static bool CaptureScreenshot();
    // A named picture for the game's own records: <persistent data>/Screenshots/<name>.png, the
    // name letters, digits, '-' and '_' only (at most 64); false (logged) otherwise.
    static bool CaptureScreenshot(const std::string& name);

    // Engine coordinate conversions; cam null means an overlay canvas.
    static Vector3 ScreenPointToWorldPointInRectangle(RectTransform* rt, Vector2 screenPoint, const Camera* cam);
    static Vector2 ScreenPointToLocalPointInRectangle(RectTransform* rt, Vector2 screenPoint, const Camera* cam);
    // A UI element's world position on the screen, through the camera (overlay when null).
    static Vector2 UITransPosToScreenPos(Transform* t, const Camera* cam);
    // A screen point at the camera's distance z into the world.
    static Vector3 ScreenPosToWorldPos(const Camera* cam, Vector3 screenPos);

private:
    template <std::integral T>
    static int64_t CheckedInteger(T v, int64_t lo, int64_t hi) {
        // Widened first: std::cmp_* takes no bool or character types.
        using Wide = std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>;
        Wide w = static_cast<Wide>(v);
        if (std::cmp_less(w, lo) || std::cmp_greater(w, hi)) ThrowOutOfRange(std::to_string(w));
        return static_cast<int64_t>(w);
    }
    [[noreturn]] static void ThrowOutOfRange(const std::string& value);
};

}  // namespace bv::fw
