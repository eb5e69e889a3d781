-- Assertions shared by the pb tests' Lua snippets.

local function isnan(x) return x ~= x end

local function deq(a, b, path)
  if type(a) == "number" and type(b) == "number" then
    if a == b or (isnan(a) and isnan(b)) then return true end
    return false, path .. ": " .. tostring(a) .. " ~= " .. tostring(b)
  end
  if type(a) ~= type(b) then
    return false, path .. ": " .. type(a) .. " " .. tostring(a) .. " ~= " .. type(b) .. " " .. tostring(b)
  end
  if type(a) ~= "table" then
    if a == b then return true end
    return false, path .. ": " .. string.format("%q", tostring(a)) .. " ~= " .. string.format("%q", tostring(b))
  end
  for k, v in pairs(a) do
    local ok, msg = deq(v, b[k], path .. "." .. tostring(k))
    if not ok then return false, msg end
  end
  for k, v in pairs(b) do
    if a[k] == nil then return false, path .. "." .. tostring(k) .. ": missing, expected " .. tostring(v) end
  end
  return true
end

function eq(actual, expected, what)
  local ok, msg = deq(actual, expected, what or "value")
  if not ok then error(msg, 2) end
end

function hex(s) return (require "pb").tohex(s) end
function unhex(s) return (require "pb").fromhex(s) end

-- Calls fn and expects an error whose message contains `text` (plain match).
function raises(text, fn, ...)
  local ok, err = pcall(fn, ...)
  if ok then error("expected an error containing '" .. text .. "'", 2) end
  if not tostring(err):find(text, 1, true) then
    error("error '" .. tostring(err) .. "' lacks '" .. text .. "'", 2)
  end
end

function count(t)
  local n = 0
  for _ in pairs(t) do n = n + 1 end
  return n
end
