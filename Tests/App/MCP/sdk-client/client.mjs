// Connects to the app's MCP endpoint with the SDK's Streamable HTTP client,
// lists the tools and calls one; prints one JSON line with what it saw.
// Usage: node client.mjs <port>, with the token in TESSELWICK_TOKEN.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const port = process.argv[2];
const transport = new StreamableHTTPClientTransport(new URL(`http://127.0.0.1:${port}/mcp`), {
  requestInit: { headers: { Authorization: `Bearer ${process.env.TESSELWICK_TOKEN}` } },
});
const client = new Client({ name: "sdk-probe", version: "1.0.0" });
try {
  await client.connect(transport);
  const tools = await client.listTools();
  const call = await client.callTool({ name: "echo", arguments: { text: "hello" } });
  console.log(JSON.stringify({
    server: client.getServerVersion(),
    tools: tools.tools.map((tool) => tool.name),
    call,
  }));
  await client.close();
} catch (error) {
  console.log(JSON.stringify({ error: String(error) }));
  process.exitCode = 1;
}
