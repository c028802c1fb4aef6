<?xml version="1.0" encoding="utf-8"?>
<!-- Tutorials: chapters, each a title and its sections. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
	<xsl:include href="../_tdl_common.xsl"/>
	<xsl:include href="../_tdl_platform.xsl"/>
	<xsl:output method="html" encoding="utf-8"/>

	<xsl:template match="/"><xsl:apply-templates select="chapter"/></xsl:template>
	<xsl:template match="chapter">
		<html>
			<xsl:call-template name="head"><xsl:with-param name="title" select="@name"/></xsl:call-template>
			<body>
				<div class="basestyle">
					<div class="pagetitle"><xsl:value-of select="@name"/></div>
					<div class="bodytext"><xsl:apply-templates select="body"/></div>
					<xsl:call-template name="footer"/>
				</div>
			</body>
		</html>
	</xsl:template>
	<xsl:template match="body"><xsl:apply-templates/></xsl:template>
</xsl:stylesheet>
