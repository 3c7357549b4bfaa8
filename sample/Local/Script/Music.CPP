// 音乐表：名字、长度（分、秒）、曲名。与 BGM\files.list 的顺序相同（按名字排序）。
func main()
{
	SetMusic("BGM01", 0, 32, "樱花坡道");
	SetMusic("BGM02", 0, 32, "八年前的约定");
	SetMusic("BGM03", 0, 32, "雨夜的月台");
	SetMusic("BGM04", 0, 24, "心跳");
	SetMusic("BGM05", 0, 32, "晴天之约");
	SetMusic("BGM27", 0, 32, "标题");
}
