-- Merge writes of two fields to random documents, by their owner.
local token = os.getenv("TOKEN")
local docs = tonumber(os.getenv("DOCS") or "100000")
local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("seed", threads)
end
function init(args)
  math.randomseed(104729 * seed)
end
function request()
  local id = string.format("bench%07d", math.random(1, docs))
  local body = string.format('{"userGems":%d,"DefeseWin":%d}', math.random(0, 5000), math.random(0, 9))
  return wrk.format("PATCH", "/v1/armys/" .. id,
    {["Authorization"] = "Bearer " .. token, ["Content-Type"] = "application/json"}, body)
end
